// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/PictureLink.h"

#include <QDialog>

class QFrame;
class QLabel;

namespace app {

// The about box: no border, the periodical's title and the publisher's emblem, which open the
// two web sites (also with Tab and Enter), and four lines of text. A click anywhere else, or
// Escape, closes it.
class TAboutForm final : public QDialog
{
    Q_OBJECT
public:
    static const char* const PeriodicalSite;
    static const char* const PublisherSite;

    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* image1() const { return Image1; }
    QLabel* image2() const { return Image2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FormClick();
    void Image1Click();
    void Image2Click();

    QFrame* Panel1;
    PictureLink* Image1;
    PictureLink* Image2;
    QLabel* Memo1; // read-only, flat, centred lines
};

} // namespace app

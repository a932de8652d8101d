// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

namespace viewer {

class Page;
class PageReading;

// The web view of the page browser: a private, off-the-record profile that loads nothing from
// the network, and the page with its policy. Its context menu holds what fits a read-only page:
// copy and select all.
class PageView final : public QWebEngineView
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    Page* policyPage() const { return page_; }
    // What the page tells assistive technology as its text.
    PageReading* reading() const { return reading_; }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWebEngineProfile* profile_ = nullptr;
    Page* page_ = nullptr;
    PageReading* reading_ = nullptr;
};

} // namespace viewer

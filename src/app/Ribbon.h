// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;

namespace app {

// One labelled group of the ribbon. Controls are placed inside it at fixed positions. A group
// can be dragged off the ribbon by its caption, floats as a small tool window, and goes home
// when it is dropped back on the ribbon or its caption is double-clicked.
class RibbonGroup final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Height = 80;
    static constexpr int CaptionHeight = 18;

    RibbonGroup(const QString& caption, QWidget* ribbonPage);

    QString caption() const;
    QLabel* captionLabel() const { return caption_; }
    bool isFloating() const { return floating_; }
    void setFloating(bool floating, const QPoint& globalPos = {});
    void setHome(const QRect& geometry) { home_ = geometry; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* caption_;
    QPointer<QWidget> page_;
    QRect home_;
    bool floating_ = false;
    bool dragging_ = false;
    QPoint pressGlobal_;
    QPoint pressOffset_;
};

// The ribbon across the top of the main window: a tab row without tabs, a button that collapses
// and expands it, and one page of groups standing in a row from the page's left edge.
class Ribbon final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int FullHeight = 113;
    static constexpr int TabRowHeight = 26;

    explicit Ribbon(QWidget* parent = nullptr);

    RibbonGroup* addGroup(const QString& objectName, const QString& caption, int left, int width);
    QWidget* page() const { return page_; }
    QToolButton* collapseButton() const { return collapse_; }

    bool isCollapsed() const;
    void setCollapsed(bool collapsed);

private:
    QWidget* tabRow_;
    QWidget* page_;
    QToolButton* collapse_;
};

} // namespace app

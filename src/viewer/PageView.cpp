// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/PageView.h"

#include "viewer/LocalRequestInterceptor.h"
#include "viewer/Page.h"
#include "viewer/PageAccessible.h"
#include "viewer/PageReading.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineProfile>

namespace viewer {

PageView::PageView(QWidget* parent) : QWebEngineView(parent)
{
    profile_ = new QWebEngineProfile(this); // no storage name: nothing written to disk
    profile_->setUrlRequestInterceptor(new LocalRequestInterceptor(profile_));
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    page_ = new Page(profile_, this);
    reading_ = new PageReading(this);
    // While the base class was being made this view was a plain web view, and may have been
    // given the engine's interface for one: it goes, so that the page's own is made instead.
    installPageAccessible();
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
        made && !made->interface_cast(QAccessible::TextInterface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    setPage(page_);
    // The menu reaches the page when asked for from the keyboard; right-button presses and
    // releases are kept from the page by the application.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

PageView::~PageView()
{
    // The page must go before its profile.
    delete page_;
}

bool PageView::event(QEvent* event)
{
    // The toolkit's own requests for a menu (after a right-button press, which never reaches the
    // page, and for the menu key, which goes on to it) pass the page by: the menu is the page's,
    // and the engine asks for it through contextMenuEvent.
    if (event->type() == QEvent::ContextMenu) {
        event->accept();
        return true;
    }
    return QWebEngineView::event(event);
}

void PageView::contextMenuEvent(QContextMenuEvent* event)
{
    // The engine's own menu would offer navigation, saving and the page's source: nothing of it
    // fits a page the reader only reads.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = pageAction(QWebEnginePage::Copy);
    copy->setText(QStringLiteral("کپی"));
    QAction* selectAll = pageAction(QWebEnginePage::SelectAll);
    selectAll->setText(QStringLiteral("انتخاب همه"));
    menu->addAction(copy);
    menu->addAction(selectAll);
    menu->popup(event->globalPos());
}

} // namespace viewer

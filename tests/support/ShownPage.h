// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A real page for the tests that drive one; header-only, since only they link the viewer.

#include "viewer/PageBrowser.h"

#include <QTest>
#include <memory>

namespace testsupport {

// A page browser on screen at the given size; null when the window was never exposed.
inline std::unique_ptr<viewer::PageBrowser> shownPageBrowser(const QSize& size)
{
    auto browser = std::make_unique<viewer::PageBrowser>();
    browser->resize(size);
    browser->show();
    if (!QTest::qWaitForWindowExposed(browser.get()))
        return nullptr;
    return browser;
}

// The page template loaded afresh with an article's title and author written into it.
inline bool loadTemplate(viewer::PageBrowser& browser, const QString& title, const QString& author)
{
    browser.Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
    return browser.setInnerText(QStringLiteral("Title"), title) &&
           browser.setInnerText(QStringLiteral("Autor"), author);
}

} // namespace testsupport

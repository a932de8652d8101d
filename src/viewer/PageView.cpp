#include "viewer/PageView.h"

#include "viewer/LocalRequestInterceptor.h"
#include "viewer/Page.h"

#include <QWebEngineProfile>

namespace viewer {

PageView::PageView(QWidget* parent) : QWebEngineView(parent)
{
    profile_ = new QWebEngineProfile(this); // no storage name: nothing written to disk
    profile_->setUrlRequestInterceptor(new LocalRequestInterceptor(profile_));
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    page_ = new Page(profile_, this);
    setPage(page_);
    setContextMenuPolicy(Qt::NoContextMenu);
}

PageView::~PageView()
{
    // The page must go before its profile.
    delete page_;
}

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/UnoBridge.h"

#include <QCoreApplication>
#include <atomic>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <cppuhelper/implbase1.hxx>
#include <csignal>
#include <mutex>
#include <rtl/bootstrap.hxx>

namespace output {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

css::uno::Reference<css::uno::XComponentContext> localUnoContext()
{
    static std::once_flag once;
    static Reference<css::uno::XComponentContext> context;
    std::call_once(once, [] {
        // The bridge writes to the office's pipe from its own threads; an office that ends
        // meanwhile must give us an error, not a SIGPIPE that ends the program.
        std::signal(SIGPIPE, SIG_IGN);
        rtl::Bootstrap::set("URE_MORE_TYPES", "file://" KAVRESH_LO_PROGRAM_DIR "/types/offapi.rdb");
        context = cppu::defaultBootstrap_InitialComponentContext();
    });
    return context;
}

QString caughtUnoMessage()
{
    const css::uno::Any caught = cppu::getCaughtException();
    if (caught.isExtractableTo(cppu::UnoType<css::lang::IllegalArgumentException>::get()))
        return QCoreApplication::translate("output", "the value was refused");
    css::uno::Exception e;
    // Many of the office's messages are only the source position that raised them.
    if ((caught >>= e) && !e.Message.isEmpty() && !e.Message.startsWith("at "))
        return toQString(e.Message);
    return toQString(caught.getValueTypeName());
}

// Notices when the bridge goes away under us (the office quit or crashed).
class BridgeListener final : public cppu::WeakImplHelper1<css::lang::XEventListener>
{
public:
    void SAL_CALL disposing(const css::lang::EventObject&) override { alive_ = false; }
    bool alive() const { return alive_; }

private:
    std::atomic<bool> alive_{true};
};

UnoBridge::UnoBridge(const QString& pipeName) : UnoBridge(pipeName, Deferred{})
{
    askContext();
}

UnoBridge::UnoBridge(const QString& pipeName, Deferred)
{
    const auto local = localUnoContext();
    const auto connection =
        css::connection::Connector::create(local)->connect("pipe,name=" + toOUString(pipeName));
    const Reference<css::bridge::XBridge> bridge =
        css::bridge::BridgeFactory::create(local)->createBridge({}, "urp", connection, {});
    bridge_.set(bridge, UNO_QUERY_THROW);
    listener_ = new BridgeListener;
    bridge_->addEventListener(Reference<css::lang::XEventListener>(
        static_cast<cppu::OWeakObject*>(listener_.get()), UNO_QUERY));
}

void UnoBridge::askContext()
{
    const Reference<css::bridge::XBridge> bridge(bridge_, UNO_QUERY_THROW);
    remote_.set(bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY);
    if (!remote_.is()) {
        dispose();
        throw css::connection::NoConnectException("the office offers no component context");
    }
}

void UnoBridge::dispose()
{
    try {
        bridge_->dispose();
    } catch (const css::uno::Exception&) {
        // Already gone with the office; nothing is left to release.
    }
}

UnoBridge::~UnoBridge()
{
    remote_.clear();
    dispose();
}

bool UnoBridge::isAlive() const
{
    return listener_->alive();
}

} // namespace output

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Needs the UNO headers (target kavresh_uno); the program's other layers never include this.

#include <QString>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ref.hxx>
#include <rtl/ustring.hxx>

namespace output {

namespace css = com::sun::star;

inline rtl::OUString toOUString(const QString& text)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         static_cast<sal_Int32>(text.size()));
}

inline QString toQString(const rtl::OUString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

// This process's own UNO context, made once. The office's API types are registered first:
// without them the client crashes in Desktop::create instead of raising an error.
css::uno::Reference<css::uno::XComponentContext> localUnoContext();

// The message of the UNO exception being handled (its type name when it has none).
// Call only inside a catch block.
QString caughtUnoMessage();

class BridgeListener;

// One URP link to an office listening on a named pipe. Each link is its own anonymous
// bridge; destroying the link disposes the bridge and never touches the office.
class UnoBridge final
{
public:
    struct Deferred
    {
    };

    // Raises css::connection::NoConnectException when nothing listens on the pipe, and
    // other UNO exceptions as they come.
    explicit UnoBridge(const QString& pipeName);
    // Connects and makes the bridge but does not ask the office anything yet: askContext
    // then blocks until the office answers, and another thread may dispose meanwhile.
    UnoBridge(const QString& pipeName, Deferred);
    ~UnoBridge();
    UnoBridge(const UnoBridge&) = delete;
    UnoBridge& operator=(const UnoBridge&) = delete;

    // The office's component context.
    const css::uno::Reference<css::uno::XComponentContext>& remoteContext() const
    {
        return remote_;
    }
    // Asks the office for its component context.
    void askContext();
    // False once the bridge is gone, e.g. because the office quit or crashed.
    bool isAlive() const;
    // Ends the link from any thread; a call blocked in it raises DisposedException.
    void dispose();

private:
    css::uno::Reference<css::lang::XComponent> bridge_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    rtl::Reference<BridgeListener> listener_;
};

} // namespace output

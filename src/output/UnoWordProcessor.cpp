// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/UnoWordProcessor.h"

#include "output/OfficeLauncher.h"
#include "output/UnoBridge.h"
#include "output/WordProcessorError.h"

#include <QCoreApplication>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <thread>
#include <utility>

namespace output {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

struct UnoWordProcessor::Link
{
    explicit Link(const QString& pipeName) : bridge(pipeName, UnoBridge::Deferred{}) {}

    // Declared first so that it is released last: the references below go through it.
    UnoBridge bridge;
    Reference<css::frame::XDesktop2> desktop;
    // The document the last addDocument made; it is the active document.
    Reference<css::frame::XModel> added;
    // The document the selection operations act on.
    Reference<css::frame::XModel> document;
    // A document added within a batch: hidden and with its controllers locked until the
    // batch ends.
    Reference<css::frame::XModel> held;
};

namespace {

// Runs one UNO operation; a UNO failure becomes a WordProcessorError saying what failed.
template <typename Operation>
auto guarded(const QString& what, Operation&& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const css::lang::DisposedException&) {
        throw WordProcessorError(
            QCoreApplication::translate("output", "%1: the link to LibreOffice was lost")
                .arg(what));
    } catch (const css::uno::Exception&) {
        throw WordProcessorError(what + QStringLiteral(": ") + caughtUnoMessage());
    }
}

Reference<css::frame::XFrame> frameOf(const Reference<css::frame::XModel>& model)
{
    const auto controller = model->getCurrentController();
    if (!controller.is())
        return {};
    return controller->getFrame();
}

void showFrame(const Reference<css::frame::XFrame>& frame, bool visible)
{
    const auto window = frame->getContainerWindow();
    window->setVisible(visible);
    if (visible) {
        const Reference<css::awt::XTopWindow> top(window, UNO_QUERY);
        if (top.is())
            top->toFront();
        frame->activate();
    }
}

Reference<css::text::XTextViewCursor> viewCursorOf(const Reference<css::frame::XModel>& model)
{
    const Reference<css::text::XTextViewCursorSupplier> supplier(model->getCurrentController(),
                                                                 UNO_QUERY_THROW);
    return supplier->getViewCursor();
}

// Writer takes a line feed as a line break inside one paragraph and a carriage return as a
// paragraph break; each line of the page's text becomes a paragraph of its own.
QString asParagraphs(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

void setCharProperties(const Reference<css::frame::XModel>& model, const char* western,
                       const css::uno::Any& value)
{
    // Persian is a complex script to Writer: without the Complex (and Asian) twins of a
    // character property the Persian text keeps the default font. One call for the three
    // (names in sorted order) lays a long text out once instead of three times.
    const auto cursor = viewCursorOf(model);
    const Reference<css::text::XTextRange> selection(cursor, UNO_QUERY_THROW);
    const Reference<css::beans::XMultiPropertySet> properties(
        cursor->getText()->createTextCursorByRange(selection), UNO_QUERY_THROW);
    const rtl::OUString name = rtl::OUString::createFromAscii(western);
    const rtl::OUString names[] = {name, name + "Asian", name + "Complex"};
    const css::uno::Any values[] = {value, value, value};
    properties->setPropertyValues(css::uno::Sequence<rtl::OUString>(names, 3),
                                  css::uno::Sequence<css::uno::Any>(values, 3));
}

} // namespace

UnoWordProcessor::UnoWordProcessor(UnoWordProcessorOptions options) : options_(std::move(options))
{
}

UnoWordProcessor::~UnoWordProcessor()
{
    Disconnect();
}

std::shared_ptr<UnoWordProcessor::Link> UnoWordProcessor::link() const
{
    const std::lock_guard lock(mutex_);
    if (!link_ || !link_->bridge.isAlive())
        throw WordProcessorError(
            QCoreApplication::translate("output", "Not connected to LibreOffice"));
    return link_;
}

std::shared_ptr<UnoWordProcessor::Link> UnoWordProcessor::attachedLink() const
{
    auto l = link();
    if (!l->document.is())
        throw WordProcessorError(
            QCoreApplication::translate("output", "LibreOffice Writer has no attached document"));
    return l;
}

void UnoWordProcessor::checkNotAbandoned(unsigned generation) const
{
    if (generation_ != generation)
        throw WordProcessorError(
            QCoreApplication::translate("output", "Stopped waiting for LibreOffice"));
}

void UnoWordProcessor::Connect()
{
    if (isConnected())
        return;
    const unsigned generation = generation_;
    {
        const std::lock_guard lock(mutex_);
        link_.reset();
    }
    const auto attach = [this]() -> std::shared_ptr<Link> {
        try {
            return std::make_shared<Link>(options_.pipeName);
        } catch (const css::connection::NoConnectException&) {
            return nullptr;
        }
    };
    auto link =
        guarded(QCoreApplication::translate("output", "Could not connect to LibreOffice"), attach);
    if (!link) {
        startedPid_ = startOffice(findOffice(options_.sofficePath), options_.pipeName,
                                  options_.extraArguments);
        const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
        while (!link) {
            checkNotAbandoned(generation);
            if (std::chrono::steady_clock::now() >= deadline)
                throw WordProcessorError(
                    QCoreApplication::translate("output", "LibreOffice did not answer within %1 s")
                        .arg(std::chrono::duration<double>(options_.startTimeout).count()));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            link = guarded(
                QCoreApplication::translate("output", "Could not connect to LibreOffice"), attach);
        }
    }
    {
        // From here on an office that stops answering can be let go by abandonLink.
        const std::lock_guard lock(mutex_);
        checkNotAbandoned(generation);
        pending_ = link;
    }
    guarded(QCoreApplication::translate("output", "Could not connect to LibreOffice"), [&] {
        link->bridge.askContext();
        link->desktop = css::frame::Desktop::create(link->bridge.remoteContext());
    });
    const std::lock_guard lock(mutex_);
    if (pending_ == link)
        pending_.reset();
    checkNotAbandoned(generation);
    link_ = std::move(link);
}

bool UnoWordProcessor::isConnected() const
{
    const std::lock_guard lock(mutex_);
    return link_ && link_->bridge.isAlive();
}

void UnoWordProcessor::setVisible(bool visible)
{
    const auto l = link();
    visible_ = visible;
    guarded(QCoreApplication::translate("output", "LibreOffice could not show its window"), [&] {
        const auto frame = l->added.is() ? frameOf(l->added) : l->desktop->getCurrentFrame();
        if (frame.is())
            showFrame(frame, visible);
    });
}

void UnoWordProcessor::addDocument()
{
    const auto l = link();
    const bool held = batching_;
    const auto component = guarded(
        QCoreApplication::translate("output", "LibreOffice Writer could not make a new document"),
        [&] {
            css::beans::PropertyValue hidden;
            hidden.Name = "Hidden";
            hidden.Value <<= (!visible_ || held);
            return l->desktop->loadComponentFromURL(
                "private:factory/swriter", "_blank", 0,
                css::uno::Sequence<css::beans::PropertyValue>(&hidden, 1));
        });
    const Reference<css::frame::XModel> model(component, UNO_QUERY);
    if (!model.is())
        throw WordProcessorError(QCoreApplication::translate(
            "output",
            "LibreOffice Writer is not installed: install the package libreoffice-writer"));
    guarded(
        QCoreApplication::translate("output", "LibreOffice Writer could not show the new document"),
        [&] {
            if (held) {
                // Text and fonts then cost no layout each; endBatch lays the document out once.
                model->lockControllers();
                if (const auto frame = frameOf(model); frame.is())
                    frame->activate();
                l->held = model;
            } else if (const auto frame = frameOf(model); frame.is()) {
                if (visible_)
                    showFrame(frame, true);
                else
                    frame->activate();
            }
        });
    l->added = model;
}

void UnoWordProcessor::beginBatch()
{
    batching_ = true;
}

void UnoWordProcessor::endBatch()
{
    batching_ = false;
    const auto l = link();
    const Reference<css::frame::XModel> model = std::exchange(l->held, {});
    if (!model.is())
        return;
    guarded(
        QCoreApplication::translate("output", "LibreOffice Writer could not show the new document"),
        [&] {
            model->unlockControllers();
            // Activated when it was added. A window shown anew comes up in front; raising or
            // activating it here would make the office lay the whole text out before answering.
            if (const auto frame = frameOf(model); frame.is() && visible_)
                frame->getContainerWindow()->setVisible(true);
        });
}

void UnoWordProcessor::setCaption(const QString& caption)
{
    const auto l = link();
    guarded(
        QCoreApplication::translate("output", "LibreOffice could not set its window title"), [&] {
            // On the frame the title is the window's whole title; on the model it would get
            // the application's name appended.
            const auto frame = l->added.is() ? frameOf(l->added) : l->desktop->getCurrentFrame();
            const Reference<css::frame::XTitle> title(frame, UNO_QUERY);
            if (!title.is())
                throw WordProcessorError(QCoreApplication::translate(
                    "output", "LibreOffice could not set its window title: it has no window"));
            title->setTitle(toOUString(caption));
        });
}

void UnoWordProcessor::connectActiveDocument()
{
    const auto l = link();
    guarded(QCoreApplication::translate("output",
                                        "LibreOffice Writer could not attach the active document"),
            [&] {
                // The document this link added is the active one; asking the desktop instead could
                // pick another window the reader clicked meanwhile.
                Reference<css::frame::XModel> active = l->added;
                if (!active.is())
                    active.set(l->desktop->getCurrentComponent(), UNO_QUERY);
                const Reference<css::text::XTextViewCursorSupplier> text(
                    active.is() ? active->getCurrentController() : nullptr, UNO_QUERY);
                if (!text.is())
                    throw WordProcessorError(QCoreApplication::translate(
                        "output", "LibreOffice Writer has no active document"));
                l->document = active;
            });
}

void UnoWordProcessor::setSelectionText(const QString& text)
{
    const auto l = attachedLink();
    guarded(QCoreApplication::translate("output", "LibreOffice Writer could not insert the text"),
            [&] {
                const auto cursor = viewCursorOf(l->document);
                const Reference<css::text::XTextRange> selection(cursor, UNO_QUERY_THROW);
                cursor->getText()->insertString(selection, toOUString(asParagraphs(text)), true);
            });
}

void UnoWordProcessor::setSelectionFontName(const QString& family)
{
    const auto l = attachedLink();
    // No family chosen: the text keeps the document's default font rather than a nameless one.
    if (family.isEmpty())
        return;
    guarded(
        QCoreApplication::translate("output", "LibreOffice Writer could not set the font \"%1\"")
            .arg(family),
        [&] { setCharProperties(l->document, "CharFontName", css::uno::Any(toOUString(family))); });
}

void UnoWordProcessor::setSelectionFontSize(float size)
{
    const auto l = attachedLink();
    guarded(
        QCoreApplication::translate("output", "LibreOffice Writer could not set the font size %1")
            .arg(size),
        [&] { setCharProperties(l->document, "CharHeight", css::uno::Any(size)); });
}

void UnoWordProcessor::Disconnect()
{
    // Releases our references and the bridge; the office goes on with its documents.
    std::shared_ptr<Link> released;
    {
        const std::lock_guard lock(mutex_);
        released = std::move(link_);
    }
}

void UnoWordProcessor::abandonLink()
{
    std::shared_ptr<Link> current;
    std::shared_ptr<Link> pending;
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        current = std::move(link_);
        pending = std::move(pending_);
    }
    // Disposing wakes a call blocked on the office with an error. It is done on a thread of
    // its own: it must not hold up the caller, whatever state the office is in.
    std::thread([current = std::move(current), pending = std::move(pending)] {
        if (pending)
            pending->bridge.dispose();
        if (current)
            current->bridge.dispose();
    }).detach();
}

} // namespace output

// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeProbe.h"

#include "output/UnoBridge.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <stdexcept>

using namespace output;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Returns a new enumeration from any object that offers XEnumerationAccess. If the object lacks
// that interface, UNO_QUERY_THROW raises a UNO exception, which documents() then turns into
// std::runtime_error.
Reference<css::container::XEnumeration>
enumerate(const css::uno::Reference<css::uno::XInterface>& x)
{
    return Reference<css::container::XEnumerationAccess>(x, UNO_QUERY_THROW)->createEnumeration();
}

// Reads one property and extracts it into a value-initialised T. If the Any holds some other type,
// the >>= extraction fails quietly and the default stays: an empty string or 0.0f. Each portion
// therefore still adds one entry, and the parallel lists stay the same length.
template <typename T> T property(const Reference<css::beans::XPropertySet>& set, const char* name)
{
    T value{};
    set->getPropertyValue(rtl::OUString::createFromAscii(name)) >>= value;
    return value;
}

} // namespace

// A link that cannot be made comes up as a UNO exception. It is rethrown as std::runtime_error
// with caughtUnoMessage() attached, so callers only ever see the error type the header names.
OfficeProbe::OfficeProbe(const QString& pipeName)
{
    try {
        bridge_ = std::make_unique<UnoBridge>(pipeName);
    } catch (const css::uno::Exception&) {
        throw std::runtime_error("no office on the pipe: " + caughtUnoMessage().toStdString());
    }
}

OfficeProbe::~OfficeProbe() = default;

// Builds a bridge only to drop it at once. The constructor succeeding is the whole test; nothing
// is queried over the link.
bool OfficeProbe::isListening(const QString& pipeName)
{
    try {
        UnoBridge bridge(pipeName);
        return true;
    } catch (const css::uno::Exception&) {
        // Nothing listens, or an ending office dropped the link at once.
        return false;
    }
}

// Any UNO exception part-way through the walk throws away the documents read so far; the caller
// gets an error, not a partial list.
QList<WriterDocument> OfficeProbe::documents()
{
    try {
        return readDocuments();
    } catch (const css::uno::Exception&) {
        throw std::runtime_error("reading the documents failed: " +
                                 caughtUnoMessage().toStdString());
    }
}

// Components that are not text documents fail the plain UNO_QUERY and are skipped. For a text
// document, every later interface is required with UNO_QUERY_THROW, so one missing interface ends
// the whole read.
QList<WriterDocument> OfficeProbe::readDocuments()
{
    QList<WriterDocument> found;
    const auto desktop = css::frame::Desktop::create(bridge_->remoteContext());
    const auto components = enumerate(desktop->getComponents());
    while (components->hasMoreElements()) {
        const Reference<css::text::XTextDocument> document(components->nextElement(), UNO_QUERY);
        if (!document.is())
            continue;
        WriterDocument d;
        const auto text = document->getText();
        d.text = toQString(text->getString());
        const Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
        // The title and visibility come from the frame of the current controller, not from the
        // model itself.
        const auto frame = model->getCurrentController()->getFrame();
        d.title = toQString(Reference<css::frame::XTitle>(frame, UNO_QUERY_THROW)->getTitle());
        d.visible = Reference<css::awt::XWindow2>(frame->getContainerWindow(), UNO_QUERY_THROW)
                        ->isVisible();
        const Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
        // The flag and the location string are read separately. A test can then tell a never-saved
        // document by the flag, not only by an empty string.
        d.hasLocation = storable->hasLocation();
        d.location = toQString(storable->getLocation());
        // The text enumerates paragraphs, and each paragraph enumerates its portions. All four
        // lists gain one entry per portion, in the same order, so index i describes the same
        // portion in each. For example, a paragraph of a plain run and a bold run adds two entries
        // to every list.
        const auto paragraphs = enumerate(text);
        while (paragraphs->hasMoreElements()) {
            const auto portions =
                enumerate(paragraphs->nextElement().get<Reference<css::uno::XInterface>>());
            while (portions->hasMoreElements()) {
                const Reference<css::beans::XPropertySet> portion(portions->nextElement(),
                                                                  UNO_QUERY_THROW);
                d.fontNames << toQString(property<rtl::OUString>(portion, "CharFontName"));
                d.fontNamesComplex
                    << toQString(property<rtl::OUString>(portion, "CharFontNameComplex"));
                d.heights << property<float>(portion, "CharHeight");
                d.heightsComplex << property<float>(portion, "CharHeightComplex");
            }
        }
        found << d;
    }
    return found;
}

// Opens its own bridge, apart from any OfficeProbe object, so it can be called with no probe
// constructed.
void OfficeProbe::terminate(const QString& pipeName)
{
    try {
        const UnoBridge bridge(pipeName);
        const auto desktop = css::frame::Desktop::create(bridge.remoteContext());
        // Unmodified documents close without asking anything.
        const auto components = enumerate(desktop->getComponents());
        while (components->hasMoreElements()) {
            // Plain UNO_QUERY here: components without XModifiable are skipped, not treated as an
            // error.
            const Reference<css::util::XModifiable> modifiable(components->nextElement(),
                                                               UNO_QUERY);
            if (modifiable.is())
                modifiable->setModified(false);
        }
        // Any exception from here or from the bridge is swallowed, so terminate() never throws.
        desktop->terminate();
    } catch (const css::uno::Exception&) {
        // Not running, or it dropped the link while ending; the caller waits for it to go.
    }
}

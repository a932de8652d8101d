// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/PageBrowser.h"

#include "guard/HeldCommands.h"
#include "viewer/AccessibleLeftovers.h"
#include "viewer/HeapTrim.h"
#include "viewer/Page.h"
#include "viewer/PageError.h"
#include "viewer/PageReading.h"
#include "viewer/PageSupport.h"
#include "viewer/PageView.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <algorithm>
#include <memory>

namespace viewer {

namespace {

// Printing a long article page takes far longer than a DOM call.
constexpr int printLimitMs = 120000;

// One answer the page owes us; a callback that arrives after we gave up finds no loop.
struct Answer
{
    QEventLoop* loop = nullptr;
    bool done = false;
    bool ok = false;
    QVariant value;

    void finish(bool success, const QVariant& v = {})
    {
        done = true;
        ok = success;
        value = v;
        if (loop)
            loop->quit();
    }
};

enum class Outcome { Done, TimedOut, RendererGone };

// Waits in a local loop that leaves user input queued, so the caller keeps its order and the
// reader cannot start another command meanwhile. `losses` counts the page's lost renderers;
// one lost since `lossesBefore` (possibly before the wait began) means no answer will come.
Outcome waitFor(Answer& answer, QWebEnginePage* page, int ms, const int& losses, int lossesBefore)
{
    if (!answer.done && losses == lossesBefore) {
        QEventLoop loop;
        const auto gone =
            QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
                if (losses != lossesBefore)
                    loop.quit();
            });
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        answer.loop = &loop;
        const guard::Wait wait;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        answer.loop = nullptr;
        QObject::disconnect(gone);
    }
    if (answer.done)
        return Outcome::Done;
    return losses != lossesBefore ? Outcome::RendererGone : Outcome::TimedOut;
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

// Values reach scripts as JSON literals, never as spliced text.
QString jsonLiteral(const QJsonObject& values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Marks put off until the page has drawn are made before the page is read whole: its marks
// listed, its markup copied, or printed.
const QString finishChanges = QStringLiteral("window.kavreshPage&&window.kavreshPage.finish();");

// The text between the tags of some markup: a write that keeps it (the find's marks, undoing
// them) changes nothing of what the page reads to assistive technology.
QString textBetweenTags(const QString& markup)
{
    QString text;
    text.reserve(markup.size());
    bool inTag = false;
    for (const QChar c : markup) {
        if (c == u'<')
            inTag = true;
        else if (c == u'>' && inTag)
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

// Made when raised, in the reader's language.
QString rendererGoneMessage()
{
    return QCoreApplication::translate(
        "viewer", "The page stopped working and is being loaded again; try once more.");
}

} // namespace

PageBrowser::PageBrowser(QWidget* parent) : QWidget(parent), view_(new PageView(this))
{
    heapTrim_ = new HeapTrim(this, [view = view_] { removeAccessibleLeftovers(view); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);
    QAccessible::installActivationObserver(this);
    qApp->installEventFilter(this);

    QWebEnginePage* page = view_->page();
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.url().adjusted(QUrl::RemoveFragment) !=
            view_->policyPage()->templateUrl().adjusted(QUrl::RemoveFragment))
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            loaded_ = false;
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            loaded_ = true;
            loadOk_ = true;
            loadError_.clear();
            readAgain();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            loaded_ = true;
            loadOk_ = false;
            loadError_ = info.errorString();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // Only a newer load stops ours; that one reports in turn.
            break;
        }
    });
    // A crashed renderer takes the page with it; load the template again so the next
    // article can be shown.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status == QWebEnginePage::NormalTerminationStatus || filePath_.isEmpty())
                    return;
                ++rendererLosses_;
                printing_.clear(); // their answers went with the renderer
                loaded_ = false;   // operations wait for the template to come back
                QTimer::singleShot(0, this, [this] { Navigate(filePath_); });
            });
}

PageBrowser::~PageBrowser()
{
    qApp->removeEventFilter(this);
    QAccessible::removeActivationObserver(this);
}

bool PageBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The reading keys move the reading caret as well; the page still scrolls with them.
    if (event->type() == QEvent::KeyPress && QAccessible::isActive() && watched == inputWidget())
        view_->reading()->moveByKey(*static_cast<QKeyEvent*>(event));
    return false;
}

PageReading* PageBrowser::reading() const
{
    return view_->reading();
}

void PageBrowser::setReadingElements(const QStringList& ids)
{
    readingIds_ = ids;
    readAgain();
}

void PageBrowser::readAgainIfChanged(const QString& id, const QString& text)
{
    if (!readingIds_.contains(id))
        return;
    const auto last = readTexts_.constFind(id);
    if (last != readTexts_.cend() && *last == text)
        return;
    readTexts_.insert(id, text);
    // Until the page's answer comes (seconds for a long article), it tells no text rather
    // than the text of the article it showed before.
    if (QAccessible::isActive())
        view_->reading()->setParts({});
    readAgain();
}

void PageBrowser::readAgain()
{
    if (readingIds_.isEmpty() || !QAccessible::isActive() || readingDue_)
        return;
    readingDue_ = true;
    QTimer::singleShot(0, this, [this] {
        readingDue_ = false;
        if (!loaded_)
            return; // the load's end reads it
        const qint64 serial = ++readings_;
        const QString script =
            pageSupportScript() +
            QStringLiteral(";(function(p){try{var K=window.kavreshPage;return p.ids.map("
                           "function(id){var e=document.getElementById(id);"
                           "return e instanceof HTMLElement?K.text(e):'';});}"
                           "catch(x){return null;}})(") +
            jsonLiteral(QJsonObject{{"ids", QJsonArray::fromStringList(readingIds_)}}) + u')';
        QPointer<PageBrowser> self(this);
        view_->page()->runJavaScript(
            script, QWebEngineScript::ApplicationWorld, [self, serial](const QVariant& parts) {
                // Only the answer to the latest reading counts.
                if (self && serial == self->readings_ && parts.canConvert<QStringList>())
                    self->view_->reading()->setParts(parts.toStringList());
            });
    });
}

void PageBrowser::accessibilityActiveChanged(bool active)
{
    if (active)
        readAgain();
    // Not waited for: nothing the caller does depends on it.
    view_->page()->runJavaScript(
        QStringLiteral("window.kavreshPage&&window.kavreshPage.layOutWhole(%1);")
            .arg(active ? QLatin1String("true") : QLatin1String("false")),
        QWebEngineScript::ApplicationWorld);
}

void PageBrowser::Navigate(const QString& filePath)
{
    filePath_ = QFileInfo(filePath).absoluteFilePath();
    readTexts_.clear(); // the page comes anew
    loaded_ = false;
    loadOk_ = false;
    loadError_.clear();
    const QUrl url = QUrl::fromLocalFile(filePath_);
    view_->policyPage()->setTemplateUrl(url);
    view_->load(url);
}

bool PageBrowser::isLoaded() const
{
    return loaded_;
}

void PageBrowser::waitForLoad()
{
    if (filePath_.isEmpty())
        throw PageError(QCoreApplication::translate("viewer", "No page has been loaded."));
    // Wakes at every change of loading (and a lost renderer, which loads the template again)
    // until the template is there or the time is up.
    const QDeadlineTimer deadline(timeoutMs_);
    while (!loaded_) {
        if (deadline.hasExpired())
            throw PageError(QCoreApplication::translate(
                                "viewer", "The page \"%1\" did not finish loading within %2 s.")
                                .arg(QDir::toNativeSeparators(filePath_), seconds(timeoutMs_)));
        Answer answer;
        const auto c = connect(view_->page(), &QWebEnginePage::loadingChanged, this,
                               [&answer] { answer.finish(true); });
        waitFor(answer, view_->page(), std::max<int>(1, deadline.remainingTime()), rendererLosses_,
                rendererLosses_);
        disconnect(c);
    }
    if (!loadOk_) {
        QString message = QCoreApplication::translate("viewer", "Cannot load the page \"%1\"")
                              .arg(QDir::toNativeSeparators(filePath_));
        if (!loadError_.isEmpty())
            message += QStringLiteral(" (%1)").arg(loadError_);
        throw PageError(message + u'.');
    }
}

QVariant PageBrowser::run(const QString& script)
{
    waitForLoad();
    auto answer = std::make_shared<Answer>();
    const int losses = rendererLosses_;
    view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                 [answer](const QVariant& v) { answer->finish(true, v); });
    switch (waitFor(*answer, view_->page(), timeoutMs_, rendererLosses_, losses)) {
    case Outcome::Done:
        return answer->value;
    case Outcome::RendererGone:
        throw PageError(rendererGoneMessage());
    case Outcome::TimedOut:
        break;
    }
    throw PageError(QCoreApplication::translate("viewer", "The page did not answer within %1 s.")
                        .arg(seconds(timeoutMs_)));
}

std::optional<QVariant> PageBrowser::onElement(const QString& id, const QString& body,
                                               const QJsonObject& args)
{
    // Every answer is an object, so a missing answer can only mean the page failed us.
    const QString script = pageSupportScript() +
                           QStringLiteral(";(function(p){try{var K=window.kavreshPage,a=p.args,"
                                          "e=document.getElementById(p.id);"
                                          "if(!(e instanceof HTMLElement))return{found:false};"
                                          "return{found:true,value:(function(){") +
                           body + QStringLiteral("})()};}catch(x){return{error:String(x)};}})(") +
                           jsonLiteral(QJsonObject{{"id", id}, {"args", args}}) + u')';
    const QVariantMap answer = run(script).toMap();
    if (answer.contains(QStringLiteral("error")))
        throw PageError(
            QCoreApplication::translate("viewer", "The page refused the operation on \"%1\": %2")
                .arg(id, answer.value(QStringLiteral("error")).toString()));
    if (!answer.contains(QStringLiteral("found")))
        throw PageError(
            QCoreApplication::translate("viewer", "The page gave no answer for the element \"%1\".")
                .arg(id));
    if (!answer.value(QStringLiteral("found")).toBool())
        return std::nullopt;
    return answer.value(QStringLiteral("value"));
}

namespace {

// Style scripts, run with `e` the element and `a` the arguments. The family is quoted as one
// CSS string, so any installed name (blanks, digits, punctuation) is taken as the one family
// it is; an empty one removes the element's own family.
const QString familyScript = QStringLiteral(
    R"(var f=a.family;e.style.fontFamily=f===''?'':)"
    R"('"'+f.replace(/\\/g,'\\\\').replace(/"/g,'\\"').replace(/[\n\r\f]/g,' ')+'"';)");
const QString sizeScript = QStringLiteral("e.style.fontSize=a.size+'pt';");
const QString flagsScript = QStringLiteral("e.style.fontWeight=a.bold?'bold':'';"
                                           "e.style.fontStyle=a.italic?'italic':'';"
                                           "var d=[];if(a.underline)d.push('underline');"
                                           "if(a.strikeOut)d.push('line-through');"
                                           "e.style.textDecorationLine=d.join(' ');");

QJsonObject flagArgs(bool bold, bool italic, bool underline, bool strikeOut)
{
    return {{"bold", bold}, {"italic", italic}, {"underline", underline}, {"strikeOut", strikeOut}};
}

} // namespace

bool PageBrowser::hasElement(const QString& id)
{
    return onElement(id, QStringLiteral("return true;")).has_value();
}

bool PageBrowser::setInnerHtml(const QString& id, const QString& markup)
{
    // Writing the markup this element was last given, with nothing but wraps changed since,
    // only undoes the wraps: the page neither parses nor lays out the text again.
    const auto last = written_.constFind(id);
    if (last != written_.cend() && last->markup == markup) {
        const auto restored = onElement(
            id, QStringLiteral("K.layOutWhole(a.whole);return K.restore(e,a.id,a.serial);"),
            {{"id", id}, {"serial", last->serial}, {"whole", QAccessible::isActive()}});
        if (!restored)
            return false;
        if (restored->toBool()) {
            heapTrim_->afterChange();
            return true;
        }
    }
    const qint64 serial = ++writes_;
    if (!onElement(id, QStringLiteral("K.layOutWhole(a.whole);K.write(e,a.id,a.markup,a.serial);"),
                   {{"id", id},
                    {"markup", markup},
                    {"serial", serial},
                    {"whole", QAccessible::isActive()}}))
        return false;
    written_.insert(id, {markup, serial});
    heapTrim_->afterChange();
    readAgainIfChanged(id, textBetweenTags(markup));
    return true;
}

bool PageBrowser::setInnerText(const QString& id, const QString& text)
{
    if (!onElement(id, QStringLiteral("e.innerText=a.text;"), {{"text", text}}))
        return false;
    readAgainIfChanged(id, text);
    return true;
}

bool PageBrowser::setStyleFontFamily(const QString& id, const QString& family)
{
    return onElement(id, familyScript, {{"family", family}}).has_value();
}

bool PageBrowser::setStyleFontSize(const QString& id, int size)
{
    return onElement(id, sizeScript, {{"size", size}}).has_value();
}

bool PageBrowser::setStyleTextFlags(const QString& id, bool bold, bool italic, bool underline,
                                    bool strikeOut)
{
    return onElement(id, flagsScript, flagArgs(bold, italic, underline, strikeOut)).has_value();
}

bool PageBrowser::setStyleFont(const QString& id, const QString& family, int size, bool bold,
                               bool italic, bool underline, bool strikeOut)
{
    QJsonObject args = flagArgs(bold, italic, underline, strikeOut);
    args.insert("family", family);
    args.insert("size", size);
    return onElement(id, familyScript + sizeScript + flagsScript, args).has_value();
}

std::optional<QString> PageBrowser::innerHtml(const QString& id)
{
    const auto value = onElement(id, QStringLiteral("return K.markup(e);"));
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QVariant> PageBrowser::runOnElement(const QString& id, const QString& body,
                                                  const QJsonObject& args)
{
    return onElement(id, body, args);
}

std::optional<QString> PageBrowser::innerText(const QString& id)
{
    const auto value = onElement(id, QStringLiteral("return K.text(e);"));
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QString> PageBrowser::styleProperty(const QString& id, const QString& property)
{
    const auto value = onElement(id,
                                 QStringLiteral("var s=e.style,p=a.p;"
                                                "return p.indexOf('-')<0&&p in s?String(s[p]):"
                                                "s.getPropertyValue(p);"),
                                 {{"p", property}});
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

QVariantMap PageBrowser::onSelector(const QString& script, const QString& selector,
                                    QJsonObject args)
{
    args.insert("selector", selector);
    const QVariantMap answer = run(script.arg(jsonLiteral(args))).toMap();
    if (answer.contains(QStringLiteral("error")))
        throw PageError(QCoreApplication::translate("viewer", "The page cannot look for \"%1\": %2")
                            .arg(selector, answer.value(QStringLiteral("error")).toString()));
    return answer;
}

bool PageBrowser::scrollToFirst(const QString& selector)
{
    static const QString script =
        QStringLiteral("(function(p){try{var e=document.querySelector(p.selector);"
                       "if(!e)return{found:false};e.scrollIntoView({block:'center'});"
                       "return{found:true};}catch(x){return{error:String(x)};}})(%1)");
    return onSelector(script, selector).value(QStringLiteral("found")).toBool();
}

std::optional<int> PageBrowser::selectNextMatch(const QString& selector, bool backwards, int* count,
                                                QString* text)
{
    // A match counts as after the selection when it starts at or after the selection's end,
    // as before it when it ends at or before the selection's start; so the match that is
    // selected now is skipped, and a caret right at a match finds that match.
    static const QString script =
        finishChanges +
        QStringLiteral(
            "(function(p){try{var m=document.querySelectorAll(p.selector),n=m.length;"
            "if(!n)return{found:false};var s=window.getSelection(),at=s.rangeCount?s.getRangeAt(0):"
            "null,i=p.backwards?n-1:0;if(at){var k,r=document.createRange();"
            "if(p.backwards){for(k=n-1;k>=0;--k){r.selectNodeContents(m[k]);"
            "if(r.compareBoundaryPoints(Range.START_TO_END,at)<=0)break;}i=k>=0?k:n-1;}"
            "else{for(k=0;k<n;++k){r.selectNodeContents(m[k]);"
            "if(r.compareBoundaryPoints(Range.END_TO_START,at)>=0)break;}i=k<n?k:0;}}"
            "var e=m[i];e.scrollIntoView({block:'center'});var t=document.createRange();"
            "t.selectNodeContents(e);s.removeAllRanges();s.addRange(t);"
            "return{found:true,index:i,count:n,text:e.textContent};}"
            "catch(x){return{error:String(x)};}})(%1)");
    const QVariantMap answer = onSelector(script, selector, {{"backwards", backwards}});
    if (!answer.value(QStringLiteral("found")).toBool())
        return std::nullopt;
    if (count)
        *count = answer.value(QStringLiteral("count")).toInt();
    if (text)
        *text = answer.value(QStringLiteral("text")).toString();
    return answer.value(QStringLiteral("index")).toInt();
}

void PageBrowser::printTo(QPrinter* printer)
{
    waitForLoad();
    waitForPrints();
    run(finishChanges);
    Answer answer;
    const int losses = rendererLosses_;
    QMetaObject::Connection finished;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        finished = connect(view_->page(), &QWebEnginePage::pdfPrintingFinished, this,
                           [&answer, path = printer->outputFileName()](const QString& p, bool ok) {
                               if (p == path)
                                   answer.finish(ok);
                           });
        view_->page()->printToPdf(printer->outputFileName(), printer->pageLayout(),
                                  printer->pageRanges());
    } else {
        finished = connect(view_, &QWebEngineView::printFinished, this,
                           [&answer](bool ok) { answer.finish(ok); });
        view_->print(printer);
    }
    const Outcome outcome =
        waitFor(answer, view_->page(), std::max(timeoutMs_, printLimitMs), rendererLosses_, losses);
    disconnect(finished);
    if (outcome == Outcome::RendererGone)
        throw PageError(rendererGoneMessage());
    if (outcome == Outcome::TimedOut)
        throw PageError(
            QCoreApplication::translate("viewer", "Printing the page did not finish within %1 s.")
                .arg(seconds(std::max(timeoutMs_, printLimitMs))));
    if (!answer.ok)
        throw PageError(QCoreApplication::translate("viewer", "The page could not be printed."));
}

void PageBrowser::waitForPrints()
{
    const int limit = std::max(timeoutMs_, printLimitMs);
    const QDeadlineTimer deadline(limit);
    while (!printing_.isEmpty()) {
        if (deadline.hasExpired())
            throw PageError(QCoreApplication::translate(
                                "viewer", "An earlier print of the page did not finish within "
                                          "%1 s.")
                                .arg(seconds(limit)));
        Answer answer;
        const auto c = connect(view_->page(), &QWebEnginePage::pdfPrintingFinished, this,
                               [&answer] { answer.finish(true); });
        waitFor(answer, view_->page(), std::max<int>(1, deadline.remainingTime()), rendererLosses_,
                rendererLosses_);
        disconnect(c);
    }
}

void PageBrowser::startPdf(const QString& path, const QPageLayout& layout, QObject* context,
                           std::function<void(bool)> done)
{
    waitForLoad();
    waitForPrints();
    printing_ << path;
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = connect(view_->page(), &QWebEnginePage::pdfPrintingFinished, this,
                        [this, finished, path, context = QPointer<QObject>(context),
                         done = std::move(done)](const QString& p, bool ok) {
                            if (p != path)
                                return;
                            disconnect(*finished);
                            printing_.removeOne(path);
                            if (context)
                                done(ok);
                        });
    // Started once the page has made the marks it put off; the engine answers every script,
    // with no value when the page or its renderer went first. Not waited for here: this may
    // run from the end of another print, while the renderer is still busy with it.
    view_->page()->runJavaScript(
        finishChanges, QWebEngineScript::ApplicationWorld,
        [page = QPointer<QWebEnginePage>(view_->page()), path, layout](const QVariant&) {
            if (page)
                page->printToPdf(path, layout);
        });
}

bool PageBrowser::startOpeningPdf(const QString& path, const QPageLayout& layout, int characters,
                                  int longerThan, QObject* context, std::function<void(bool)> done)
{
    // The whole document is copied but the article's text, which ends at the first node past
    // the budget (an element counts as a short line); a range removes the rest, so every
    // element left is whole.
    static const QString script =
        finishChanges +
        QStringLiteral(
            "(function(p){var "
            "c=document.documentElement.cloneNode(true),m=c.querySelector('#Matn');"
            "if(!m)return{cut:false};var w=document.createTreeWalker(m,NodeFilter.SHOW_ALL),"
            "left=p.n,n,cut=null;while((n=w.nextNode())){left-=n.nodeType===3?n.data.length:40;"
            "if(left<0&&!cut)cut=n;if(left<p.n-p.min)break;}if(!n)return{cut:false};"
            "n=cut;var r=document.createRange();"
            "r.setStartBefore(n);r.setEndAfter(m.lastChild);r.deleteContents();"
            "return{cut:true,markup:c.innerHTML};})(%1)");
    const QVariantMap answer =
        run(script.arg(jsonLiteral({{"n", characters}, {"min", std::max(characters, longerThan)}})))
            .toMap();
    if (!answer.value(QStringLiteral("cut")).toBool())
        return false;
    // A page of the same profile and policy, never shown; it goes once its PDF is written,
    // or after the print limit when its renderer never answers.
    auto* copy = new Page(view_->page()->profile(), this);
    copy->setTemplateUrl(view_->policyPage()->templateUrl());
    QTimer::singleShot(std::max(timeoutMs_, printLimitMs), copy, &QObject::deleteLater);
    auto finish = [copy, context = QPointer<QObject>(context), done = std::move(done)](bool ok) {
        copy->deleteLater();
        if (context)
            done(ok);
    };
    connect(copy, &QWebEnginePage::pdfPrintingFinished, copy,
            [finish](const QString&, bool ok) { finish(ok); });
    connect(copy, &QWebEnginePage::loadFinished, copy,
            [copy, finish, path, layout,
             markup = answer.value(QStringLiteral("markup")).toString()](bool ok) {
                if (!ok) {
                    finish(false);
                    return;
                }
                copy->runJavaScript(
                    QStringLiteral("document.documentElement.innerHTML=%1.m;")
                        .arg(jsonLiteral({{"m", markup}})),
                    QWebEngineScript::ApplicationWorld,
                    [copy, path, layout](const QVariant&) { copy->printToPdf(path, layout); });
            });
    copy->load(copy->templateUrl());
    return true;
}

void PageBrowser::focusPage()
{
    const QWidget* input = inputWidget();
    if (view_->hasFocus() || (input && input->hasFocus()))
        return;
    if (!view_->isVisible() || !view_->isEnabled())
        throw PageError(
            QCoreApplication::translate("viewer", "Cannot focus a disabled or invisible window"));
    view_->setFocus(Qt::OtherFocusReason);
}

QWidget* PageBrowser::inputWidget() const
{
    return view_->focusProxy();
}

QWebEngineView* PageBrowser::view() const
{
    return view_;
}

} // namespace viewer

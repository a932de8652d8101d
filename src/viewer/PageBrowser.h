// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QWebEngineView;
class QPageLayout;
class QPrinter;

namespace viewer {

class HeapTrim;
class PageReading;
class PageView;

// The page browser: a front widget over a web view offering exactly the operations the
// program needs of the page. Every DOM operation is synchronous for the caller: it runs
// in the page's isolated script world and waits (excluding user input) up to a time limit;
// before the template has finished loading it first waits for the load within that limit.
// A failure raises viewer::PageError. The page's own scripts are off and nothing is loaded
// from the network; a clicked link opens in the desktop's browser.
class PageBrowser final : public QWidget, private QAccessible::ActivationObserver
{
    Q_OBJECT
public:
    explicit PageBrowser(QWidget* parent = nullptr);
    ~PageBrowser() override;

    // Starts loading a local file; returns at once. A file that cannot be loaded is reported
    // (PageError naming it) by the operations that follow.
    void Navigate(const QString& filePath);
    // True once the last Navigate has finished loading, successfully or not.
    bool isLoaded() const;

    bool hasElement(const QString& id);
    // Each answers false (and does nothing) when the page lacks the element. A long markup is
    // laid out in parts as it comes into view; writing again what the element was last given
    // only undoes the replacements made since (K.replace), when nothing else changed it.
    bool setInnerHtml(const QString& id, const QString& markup);
    bool setInnerText(const QString& id, const QString& text);
    // The family is taken as one name, whatever characters it holds. An empty family removes
    // the element's own family, so the template's face shows again.
    bool setStyleFontFamily(const QString& id, const QString& family);
    // The bare size number is taken in points; the page ignores a size it cannot take
    // (a negative one), as a browser does with such a style.
    bool setStyleFontSize(const QString& id, int size);
    // Extra text styles of the reading font (bold, italic, underline, strike-out); all false
    // removes them.
    bool setStyleTextFlags(const QString& id, bool bold, bool italic, bool underline,
                           bool strikeOut);
    // Family, size and text styles as the three calls above would put them, in one step.
    bool setStyleFont(const QString& id, const QString& family, int size, bool bold, bool italic,
                      bool underline, bool strikeOut);
    // std::nullopt when the page lacks the element. The markup is the page's own serialization,
    // without the parts a long markup is laid out in.
    std::optional<QString> innerHtml(const QString& id);
    std::optional<QString> innerText(const QString& id);
    // The value of one property of the element's own style, by its CSS name ("font-size") or
    // its script name ("fontSize"), as the page holds it; std::nullopt when the page lacks
    // the element.
    std::optional<QString> styleProperty(const QString& id, const QString& property);
    // Runs a script of the program's own with `e` the element, `a` the arguments and `K` the
    // page's support (viewer/PageSupport.h); the script's return value is the answer.
    // std::nullopt when the page lacks the element; a script error raises PageError.
    std::optional<QVariant> runOnElement(const QString& id, const QString& body,
                                         const QJsonObject& args = {});
    // Scrolls the first element matching a CSS selector into view; false when none. A selector
    // the page cannot read raises PageError.
    bool scrollToFirst(const QString& selector);
    // Moves to the next (or, backwards, the previous) element matching a CSS selector, counted
    // from the page's selection, wrapping at the ends: scrolls it into view and selects its
    // text, so that the reader and a screen reader see it. Answers its place among the matches
    // (from 0), std::nullopt when none matches. A selector the page cannot read raises
    // PageError.
    // `count` and `text`, when given, receive the number of matches and the text of the one
    // selected.
    std::optional<int> selectNextMatch(const QString& selector, bool backwards,
                                       int* count = nullptr, QString* text = nullptr);

    // The elements whose shown text, in this order, the page tells assistive technology as its
    // text (viewer/PageReading.h); read again after every write while a client is attached.
    void setReadingElements(const QStringList& ids);
    PageReading* reading() const;

    // Renders the page as it looks now onto a printer (blocks until done). A PDF printer with
    // a file name gets the page's own PDF, text kept as text; any other printer gets the
    // pages drawn.
    void printTo(QPrinter* printer);

    // Starts writing the page as it looks now to a PDF file laid out for `layout`, and returns
    // at once; `done(ok)` runs on this thread when the file is written or failed, unless
    // `context` is gone by then. The engine cannot stop a print once started.
    void startPdf(const QString& path, const QPageLayout& layout, QObject* context,
                  std::function<void(bool)> done);
    // True while a PDF started by startPdf is being written.
    bool isPrinting() const { return !printing_.isEmpty(); }
    // Starts writing a PDF of the page's opening only (the article's text cut after about
    // `characters`, between nodes, never inside a tag), printed from a hidden copy of the page
    // with the same template and styles, so that its first pages come out as the whole page's
    // do but in a fraction of the time. An element counts as a short line of text. Returns
    // false (and starts nothing) when the article is no longer than `longerThan`; otherwise
    // as startPdf.
    bool startOpeningPdf(const QString& path, const QPageLayout& layout, int characters,
                         int longerThan, QObject* context, std::function<void(bool)> done);

    // Raises PageError ("Cannot focus a disabled or invisible window") when hidden or
    // disabled, unless the page holds the focus already.
    void focusPage();

    // The widget that receives the page's mouse input (for the right-button filter): the web
    // view's focus proxy, created with the page's renderer and replaced when the renderer is
    // (after a load into another process or a renderer crash). It may be nullptr before the
    // first load. Do not keep it: filter application-wide and compare the watched object
    // with inputWidget() at each event.
    QWidget* inputWidget() const;
    QWebEngineView* view() const;

    // Time limit of one operation, milliseconds.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }

private:
    // A client attached or gone: the page's long article is laid out whole, or in parts
    // again, at once rather than from the next article on.
    void accessibilityActiveChanged(bool active) override;
    // Runs a script in the application world and waits for its answer.
    QVariant run(const QString& script);
    // Runs `body` with `e` the element of that id and `a` the arguments; `body` returns the
    // answer. The element missing (or not an HTML element) answers std::nullopt.
    std::optional<QVariant> onElement(const QString& id, const QString& body,
                                      const QJsonObject& args = {});
    // Runs a script over the elements matching a selector (given to it with `args` as `p`);
    // a script error raises PageError.
    QVariantMap onSelector(const QString& script, const QString& selector, QJsonObject args = {});
    void waitForLoad();
    // Reads the reading elements' text again once the current command has written what it
    // writes; not waited for.
    void readAgain();
    // Reads again when an element read for it was given another text than last time.
    void readAgainIfChanged(const QString& id, const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Waits (as a DOM call, up to the print limit) for the prints still running on the page.
    void waitForPrints();

    // What setInnerHtml last wrote into each element, with the serial the page keeps for it.
    struct Written
    {
        QString markup;
        qint64 serial = 0;
    };
    QHash<QString, Written> written_;
    QStringList readingIds_;
    QHash<QString, QString> readTexts_;
    qint64 readings_ = 0;
    bool readingDue_ = false;
    qint64 writes_ = 0;
    PageView* view_ = nullptr;
    HeapTrim* heapTrim_ = nullptr;
    QString filePath_;
    QString loadError_;
    int timeoutMs_ = 10000;
    int rendererLosses_ = 0;
    // PDF files the page's engine is writing; it takes one print at a time.
    QStringList printing_;
    bool loaded_ = false;
    bool loadOk_ = false;
};

} // namespace viewer

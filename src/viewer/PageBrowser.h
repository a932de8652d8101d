#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QWebEngineView;
class QPrinter;

namespace viewer {

class PageView;

// The page browser: a front widget over a web view offering exactly the operations the
// program needs of the page. Every DOM operation is synchronous for the caller: it runs
// in the page's isolated script world and waits (excluding user input) up to a time limit;
// before the template has finished loading it first waits for the load within that limit.
// A failure raises viewer::PageError. The page's own scripts are off and nothing is loaded
// from the network; a clicked link opens in the desktop's browser.
class PageBrowser final : public QWidget
{
    Q_OBJECT
public:
    explicit PageBrowser(QWidget* parent = nullptr);
    ~PageBrowser() override;

    // Starts loading a local file; returns at once.
    void Navigate(const QString& filePath);
    bool isLoaded() const;

    bool hasElement(const QString& id);
    // Each answers false (and does nothing) when the page lacks the element.
    bool setInnerHtml(const QString& id, const QString& markup);
    bool setInnerText(const QString& id, const QString& text);
    bool setStyleFontFamily(const QString& id, const QString& family);
    // The bare size number is taken in points.
    bool setStyleFontSize(const QString& id, int size);
    // Extra text styles of the reading font (bold, italic, underline, strike-out).
    bool setStyleTextFlags(const QString& id, bool bold, bool italic, bool underline,
                           bool strikeOut);
    // std::nullopt when the page lacks the element.
    std::optional<QString> innerHtml(const QString& id);
    std::optional<QString> innerText(const QString& id);
    // Scrolls the first element matching a CSS selector into view; false when none.
    bool scrollToFirst(const QString& selector);

    // Renders the page as it looks now onto a printer (blocks until done).
    void printTo(QPrinter* printer);

    // Raises PageError ("Cannot focus a disabled or invisible window") when hidden.
    void focusPage();

    // The widget that receives the page's mouse input (for the right-button filter).
    QWidget* inputWidget() const;
    QWebEngineView* view() const;

    // Time limit of one operation, milliseconds.
    void setTimeout(int ms) { timeoutMs_ = ms; }

private:
    QVariant run(const QString& script);
    void waitForLoad();

    PageView* view_ = nullptr;
    int timeoutMs_ = 10000;
    bool loaded_ = false;
    bool loadOk_ = false;
};

} // namespace viewer

#pragma once

#include "output/WordProcessor.h"

#include <QStringList>
#include <chrono>
#include <memory>

namespace output {

struct UnoWordProcessorOptions
{
    // The pipe the office accepts UNO links on.
    QString pipeName = QStringLiteral("kavresh_writer");
    // The office's launcher; empty: soffice on PATH, else LibreOffice's program folder.
    QString sofficePath;
    // Added to the launcher's arguments (tests: --headless and a scratch profile).
    QStringList extraArguments;
    // How long a started office may take to accept the link (a first start with a new
    // profile takes seconds).
    std::chrono::milliseconds startTimeout{60000};
};

// The word processor: LibreOffice Writer driven over UNO. Connecting attaches to the office
// that listens on the pipe, or starts one that does. Disconnecting releases the link and
// never ends the office. The operations may be called from any one thread at a time.
class UnoWordProcessor final : public WordProcessor
{
public:
    explicit UnoWordProcessor(UnoWordProcessorOptions options = {});
    ~UnoWordProcessor() override;
    UnoWordProcessor(const UnoWordProcessor&) = delete;
    UnoWordProcessor& operator=(const UnoWordProcessor&) = delete;

    void Connect() override;
    bool isConnected() const override;
    void setVisible(bool visible) override;
    void addDocument() override;
    void setCaption(const QString& caption) override;
    void connectActiveDocument() override;
    void setSelectionText(const QString& text) override;
    void setSelectionFontName(const QString& family) override;
    void setSelectionFontSize(float size) override;
    void Disconnect() override;

    const UnoWordProcessorOptions& options() const { return options_; }
    // The launcher's process id of the office this object started last; 0 when none.
    qint64 startedPid() const { return startedPid_; }

private:
    struct Link;
    Link& link() const;
    // The link with a document attached.
    Link& attachedLink() const;

    UnoWordProcessorOptions options_;
    std::unique_ptr<Link> link_;
    bool visible_ = false;
    qint64 startedPid_ = 0;
};

} // namespace output

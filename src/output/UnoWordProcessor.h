// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "output/WordProcessor.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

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
// never ends the office. The operations may be called from any one thread at a time;
// abandonLink may be called from another thread while one of them is blocked.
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
    void abandonLink() override;
    // A document added within a batch is made hidden, with its drawing held back, and is
    // shown once filled: it is then laid out once instead of after every step.
    void beginBatch() override;
    void endBatch() override;

    const UnoWordProcessorOptions& options() const { return options_; }
    // The launcher's process id of the office this object started last; 0 when none.
    qint64 startedPid() const { return startedPid_; }

private:
    struct Link;
    // Each operation holds the link it works on, so that abandoning it cannot pull it away
    // under a blocked call.
    std::shared_ptr<Link> link() const;
    // The link with a document attached.
    std::shared_ptr<Link> attachedLink() const;
    // Raises an error when the link was abandoned since `generation` was read.
    void checkNotAbandoned(unsigned generation) const;

    const UnoWordProcessorOptions options_;
    mutable std::mutex mutex_;
    std::shared_ptr<Link> link_;    // under mutex_
    std::shared_ptr<Link> pending_; // the link Connect is making, under mutex_
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> visible_{false};
    std::atomic<bool> batching_{false};
    std::atomic<qint64> startedPid_{0};
};

} // namespace output

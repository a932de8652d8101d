// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The reading helper as a child process with its output and error streams on pipes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <sys/types.h>

namespace archive {

class ReaderProcess final
{
public:
    // Starts `program file arguments...`; raises std::runtime_error with the system's reason on
    // failure.
    ReaderProcess(const QString& program, const QString& file, const QStringList& arguments);
    // A helper still running is killed and reaped.
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    enum class ReadResult { Data, EndOfOutput, Stalled };
    // Waits up to `timeout` for output; on Data, `chunk` holds the bytes.
    ReadResult read(QByteArray& chunk, std::chrono::milliseconds timeout);

    struct Exit
    {
        bool finished = false; // false: still running after the wait, now killed
        bool signalled = false;
        int code = 0; // exit code, or the signal
    };
    // Waits for the end, killing the helper after `timeout`.
    Exit wait(std::chrono::milliseconds timeout);
    void kill();

    // The helper's error line, if it wrote one.
    QString errorText() const;

private:
    void drainErrors();

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    QByteArray errors_;
};

} // namespace archive

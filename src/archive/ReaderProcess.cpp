// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReaderProcess.h"

#include "stream/ReaderProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace archive {
namespace {

using Clock = std::chrono::steady_clock;

// True when `entry` is `NAME=value` for one of the names in reader::kLibmdbEnvironment. The '='
// must follow the name at once, so a listed name `A` matches `A=1` but not `AB=1`.
bool isLibmdbVariable(const char* entry)
{
    for (const char* name : reader::kLibmdbEnvironment) {
        const std::size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=')
            return true;
    }
    return false;
}

// Owns both ends of a pipe and closes whichever ends it still holds when destroyed. release()
// hands one end over so that it outlives the Pipe.
class Pipe final
{
public:
    Pipe()
    {
        // With O_CLOEXEC, neither end reaches the helper except where dup2 puts it on descriptor 1
        // or 2, since dup2 clears close-on-exec on the new descriptor.
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            throw std::runtime_error(std::strerror(errno));
    }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int end(int i) const { return fds_[i]; }
    int release(int i) { return std::exchange(fds_[i], -1); }
    void closeEnd(int i)
    {
        if (fds_[i] >= 0)
            ::close(std::exchange(fds_[i], -1));
    }

private:
    int fds_[2] = {-1, -1};
};

// Time left until `deadline` as poll's millisecond timeout. Once the deadline has passed it gives
// 0 rather than a negative value, which poll would take as "wait forever".
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

} // namespace

ReaderProcess::ReaderProcess(const QString& program, const QString& file,
                             const QStringList& arguments)
{
    Pipe out;
    Pipe err;
    // The texts of a large archive pass through this pipe: a larger buffer lets the helper
    // write on while the loader stores, with fewer wake-ups for both. Where the system refuses
    // it, the default stays.
    ::fcntl(out.end(1), F_SETPIPE_SZ, 1 << 20);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's standard input comes from /dev/null, so it can never block reading the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.end(1), 1);
    posix_spawn_file_actions_adddup2(&actions, err.end(1), 2);

    std::vector<char*> environment;
    for (char** e = environ; e && *e; ++e)
        if (!isLibmdbVariable(*e))
            environment.push_back(*e);
    environment.push_back(nullptr);

    const QByteArray programPath = program.toLocal8Bit();
    // The program and file go in the local 8-bit encoding, the further arguments in UTF-8. `words`
    // keeps the bytes alive while argv points into them.
    std::vector<QByteArray> words{programPath, file.toLocal8Bit()};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc). On a
    // throw, the Pipe destructors close all four ends.
    const int rc = ::posix_spawn(&pid_, programPath.constData(), &actions, nullptr, argv.data(),
                                 environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error(std::strerror(rc));
    }
    // Only the read ends are kept. The Pipe destructors then close the write ends in this process,
    // leaving the helper's copies as the only ones, so read() reports EndOfOutput once the helper
    // closes its output or exits.
    out_ = out.release(0);
    err_ = err.release(0);
}

ReaderProcess::~ReaderProcess()
{
    // A helper still alive is killed and then reaped, waiting at most two seconds, so no zombie is
    // left behind.
    if (pid_ > 0) {
        kill();
        wait(std::chrono::milliseconds(2000));
    }
    if (out_ >= 0)
        ::close(out_);
    if (err_ >= 0)
        ::close(err_);
}

// Polls both pipes so that error output is drained while waiting for data; a helper blocked on a
// full error pipe would otherwise stall. Error bytes alone do not end the wait: the loop polls
// again with the time that is left. Each Data chunk holds at most 256 KiB.
ReaderProcess::ReadResult ReaderProcess::read(QByteArray& chunk, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        // Once drainErrors has closed the error pipe, only the output is watched.
        const nfds_t count = err_ >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return ReadResult::Stalled;
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drainErrors();
        // POLLHUP and POLLERR are taken too: the read that follows returns 0 or fails, and either
        // becomes EndOfOutput.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            chunk.resize(256 * 1024);
            const ssize_t n = ::read(out_, chunk.data(), std::size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                chunk.clear();
                return ReadResult::EndOfOutput;
            }
            chunk.resize(n);
            return ReadResult::Data;
        }
    }
}

// Reads once per call. End of stream or an error closes err_, which stops read() and wait() from
// polling it. Bytes are only appended while fewer than 8192 are held, so one last append can take
// the total to just under 12 KiB.
void ReaderProcess::drainErrors()
{
    char buffer[4096];
    const ssize_t n = ::read(err_, buffer, sizeof buffer);
    if (n <= 0) {
        ::close(std::exchange(err_, -1));
        return;
    }
    // One line is expected; keep a bounded amount of anything more.
    if (errors_.size() < 8192)
        errors_.append(buffer, n);
}

void ReaderProcess::kill()
{
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

// Polls waitpid without blocking. When the deadline passes it sends SIGKILL once and then keeps
// waiting until the helper is reaped, with no further limit. Between tries it waits up to 10 ms on
// the error pipe, or sleeps 2 ms once that pipe is closed.
ReaderProcess::Exit ReaderProcess::wait(std::chrono::milliseconds timeout)
{
    Exit result;
    // With no helper to wait for, the result stays at its defaults, with finished false.
    if (pid_ <= 0)
        return result;
    const auto deadline = Clock::now() + timeout;
    bool killed = false;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            result.finished = !killed;
            result.signalled = WIFSIGNALED(status);
            // An exit with status 3 gives signalled false and code 3. A helper ended by SIGKILL
            // gives signalled true and the signal number.
            result.code = result.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
            break;
        }
        // A waitpid failure other than EINTR gives up on the helper and returns the default
        // result.
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            break;
        }
        if (!killed && Clock::now() >= deadline) {
            kill();
            killed = true;
        }
        // Collect the error line meanwhile; it arrives before the exit.
        if (err_ >= 0) {
            pollfd fd{err_, POLLIN, 0};
            if (::poll(&fd, 1, 10) > 0)
                drainErrors();
        } else {
            ::usleep(2000);
        }
    }
    // After the exit, error bytes already waiting are collected without blocking.
    while (err_ >= 0) {
        pollfd fd{err_, POLLIN, 0};
        if (::poll(&fd, 1, 0) <= 0)
            break;
        drainErrors();
    }
    return result;
}

// Keeps only the first line of the helper's output, after trimming and after removing the helper's
// own name prefix when it is present.
QString ReaderProcess::errorText() const
{
    QString text = QString::fromUtf8(errors_).trimmed();
    const QString prefix = QStringLiteral("kavresh-jet-reader: ");
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later
// kavresh-jet-reader FILE [TABLE...]
//
// Reads every user table of a Jet (.mdb) file with libmdb and writes it to standard output in
// the stream described in archive/stream/ReaderProtocol.h. A damaged table is left out, unless
// it is one of the TABLEs named: their damage refuses the file, and their long values may come
// after every table's rows. It runs as a separate process because
// libmdb crashes or loops on some damaged files; the loader turns such an end into a message.

#include "JetReader.h"
#include "ReadFailure.h"
#include "archive/stream/StreamWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace archive::reader {
namespace {

constexpr const char* kProgram = "kavresh-jet-reader";
int errorFd = 2;

[[noreturn]] void fail(ExitCode code, const std::string& message)
{
    const std::string line = std::string(kProgram) + ": " + message + "\n";
    [[maybe_unused]] ssize_t n = ::write(errorFd, line.data(), line.size());
    std::_Exit(code);
}

// libmdb prints warnings to stderr and, with debug options, to stdout. Both are pointed at
// /dev/null; the stream goes to a duplicate of the original stdout and our one error line to a
// duplicate of the original stderr.
int takeOverStandardStreams()
{
    errorFd = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (errorFd < 0)
        errorFd = 2;
    const int out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (out < 0)
        fail(ExitUsage, "cannot use standard output");
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
    }
    return out;
}

// A damaged file must not let libmdb eat the machine; the loader also stops us on a stall.
void limitResources()
{
    const rlimit memory{rlim_t(3) << 30, rlim_t(3) << 30};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit cpu{600, 610};
    setrlimit(RLIMIT_CPU, &cpu);
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
}

void clearLibmdbEnvironment()
{
    for (const char* name : kLibmdbEnvironment)
        ::unsetenv(name);
}

int run(const char* argument, std::vector<std::string> whole)
{
    const int streamFd = takeOverStandardStreams();
    limitResources();
    clearLibmdbEnvironment();

    std::string path = argument;
    if (path.empty())
        fail(ExitUsage, "no file given");
    if (path[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            fail(ExitUnreadable, "the current folder cannot be read");
        path = std::string(cwd) + "/" + path;
    }
    try {
        readArchive(path, streamFd, whole);
    } catch (const ReadFailure& e) {
        fail(e.code(), e.what());
    } catch (const StreamClosed& e) {
        fail(ExitUsage, e.what());
    } catch (const std::bad_alloc&) {
        fail(ExitDamaged, "reading it needs more memory than allowed");
    }
    return ExitOk;
}

} // namespace
} // namespace archive::reader

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kavresh-jet-reader FILE.mdb [TABLE...]\n");
        return archive::reader::ExitUsage;
    }
    return archive::reader::run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}

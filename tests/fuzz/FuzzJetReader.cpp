// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target over the reading helper's decoding: any bytes as a Jet file, read in this
// process with the output thrown away. A damaged file must end in ReadFailure, never in a
// crash, a hang or unbounded memory of our own making. libmdb itself is not built with the
// sanitizers; the helper's own process keeps its faults away from the program.

#include "archive/jetreader/JetReader.h"
#include "archive/jetreader/ReadFailure.h"
#include "archive/stream/ReaderProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

namespace {

// libmdb opens files by name: each input goes to a file of this process's own.
const std::string& inputPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/kavresh-fuzz-" +
               std::to_string(::getpid()) + ".mdb";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* name : archive::reader::kLibmdbEnvironment)
        ::unsetenv(name);
    // libmdb's warnings go to stderr; keep the fuzzer's own output readable.
    if (!std::getenv("KAVRESH_FUZZ_VERBOSE")) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
            ::dup2(null, 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int fd = ::open(inputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    ::close(fd);
    try {
        archive::reader::readArchive(inputPath(), sink, {"Kavresh"});
    } catch (const archive::reader::ReadFailure&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

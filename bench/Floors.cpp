#include "bench/Floors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::size_t ChunkSize = 65536;

[[noreturn]] void fail(const char *what, const std::filesystem::path &path)
{
    throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

void writeAll(int fd, const std::string &text, const std::filesystem::path &path)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno != EINTR)
            fail("cannot write", path);
        if (count > 0)
            done += static_cast<std::size_t>(count);
    }
}

// Where `needle`, which starts with a byte that is rare in the text ('[' or the
// line end), first occurs in [begin, end); null when it does not.
const char *find(const char *begin, const char *end, std::string_view needle)
{
    while (begin + needle.size() <= end) {
        const auto *first = static_cast<const char *>(
            std::memchr(begin, needle.front(), std::size_t(end - begin) - needle.size() + 1));
        if (!first)
            return nullptr;
        if (std::memcmp(first, needle.data(), needle.size()) == 0)
            return first;
        begin = first + 1;
    }
    return nullptr;
}

} // namespace

std::size_t openRead4KClose(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open", path);
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

std::string scanForKey(const std::filesystem::path &path, std::string_view section,
                       std::string_view key)
{
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "\n[" + std::string.
    std::string header("\n[");
    header.append(section).append("]");
    std::string entry("\n");
    entry.append(key).append("=");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open", path);
    // The window holds a newline in front of the file's first byte, then the
    // tail of the previous chunk that a match could still start in, then the chunk.
    static thread_local char window[ChunkSize + 4096];
    std::size_t kept = 1;
    window[0] = '\n';
    bool inSection = false;
    std::string value;
    for (;;) {
        const ssize_t count = ::read(fd, window + kept, ChunkSize);
        if (count <= 0)
            break;
        const char *begin = window;
        const char *end = window + kept + static_cast<std::size_t>(count);
        if (!inSection) {
            // Line ends are everywhere: look for the header's bracket instead and
            // check the line end in front of it.
            const std::string_view bracketed = std::string_view(header).substr(1);
            const char *found = find(begin + 1, end, bracketed);
            while (found && found[-1] != '\n')
                found = find(found + 1, end, bracketed);
            if (found) {
                inSection = true;
                begin = found + bracketed.size();
            }
        }
        if (inSection) {
            if (const char *found = find(begin, end, entry)) {
                const char *start = found + entry.size();
                const void *newline = std::memchr(start, '\n', std::size_t(end - start));
                value.assign(start, newline ? static_cast<const char *>(newline) : end);
                break;
            }
        }
        const std::size_t tail =
            std::min<std::size_t>(std::size_t(end - window), std::max(header.size(), entry.size()));
        std::memmove(window, end - tail, tail);
        kept = tail;
    }
    ::close(fd);
    return value;
}

void rewriteSameBytes(const std::filesystem::path &path)
{
    const std::string lockPath = path.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
        fail("cannot lock", lockPath);

    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {};
    if (in < 0 || ::fstat(in, &status) != 0)
        fail("cannot open", path);
    std::string text;
    char buffer[ChunkSize];
    for (ssize_t count; (count = ::read(in, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    ::close(in);

    std::string temporary = path.string() + ".XXXXXX";
    const int out = ::mkstemp(temporary.data());
    if (out < 0)
        fail("cannot create a file beside", path);
    writeAll(out, text, temporary);
    if (::fchmod(out, status.st_mode & 07777) != 0 || ::fsync(out) != 0 || ::close(out) != 0)
        fail("cannot finish", temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail("cannot replace", path);
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0)
        fail("cannot flush the folder of", path);
    ::close(folder);
    ::close(lock);
}

} // namespace bench

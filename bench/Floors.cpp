#include "bench/Floors.h"

#include <algorithm>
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

// One pass over a file, finding lines by how they start, one after the other.
// The window holds the byte in front of the search (a line end in front of the
// file's first byte), then what is left of the text that a match could still
// start in, then the next chunk.
class LineScanner
{
public:
    explicit LineScanner(const std::filesystem::path &path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0)
            fail("cannot open", path);
        window_[0] = '\n';
    }
    ~LineScanner() { ::close(fd_); }
    LineScanner(const LineScanner &) = delete;
    LineScanner &operator=(const LineScanner &) = delete;

    // Moves past the next line that starts with `start`; false when the file
    // ends first. `rest`, when given, receives what follows on that line.
    bool find(std::string_view start, std::string *rest = nullptr)
    {
        for (;;) {
            if (const char *first = match(start)) {
                const char *after = first + start.size();
                const void *newline = std::memchr(after, '\n', std::size_t(end_ - after));
                if (rest && !newline && !ended_) {
                    refill(first - 1);
                    continue;
                }
                if (rest)
                    rest->assign(after, newline ? static_cast<const char *>(newline) : end_);
                begin_ = after;
                return true;
            }
            if (ended_)
                return false;
            const std::ptrdiff_t tail =
                std::min<std::ptrdiff_t>(end_ - begin_, std::ptrdiff_t(start.size()) - 1);
            refill(end_ - tail - 1);
        }
    }

private:
    // Where in the window a line starting with `start` starts; null when none does.
    const char *match(std::string_view start) const
    {
        for (const char *at = begin_; at + start.size() <= end_;) {
            const auto *first = static_cast<const char *>(
                std::memchr(at, start.front(), std::size_t(end_ - at) - start.size() + 1));
            if (!first)
                return nullptr;
            if (first[-1] == '\n' && std::memcmp(first, start.data(), start.size()) == 0)
                return first;
            at = first + 1;
        }
        return nullptr;
    }

    // Keeps [keep, end) at the window's front and reads the next chunk behind
    // it; false when nothing more could be read.
    bool refill(const char *keep)
    {
        const std::size_t kept = std::min(std::size_t(end_ - keep), Kept);
        std::memmove(window_, end_ - kept, kept);
        begin_ = window_ + 1;
        end_ = window_ + kept;
        const ssize_t count = ::read(fd_, end_, ChunkSize);
        if (count <= 0) {
            ended_ = true;
            return false;
        }
        end_ += count;
        return true;
    }

    static constexpr std::size_t Kept = 4096;
    int fd_;
    char window_[ChunkSize + Kept];
    const char *begin_ = window_ + 1;
    char *end_ = window_ + 1;
    bool ended_ = false;
};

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
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "[" + std::string.
    std::string header("[");
    header.append(section).append("]");
    std::string entry(key);
    entry.append("=");
    LineScanner scanner(path);
    std::string value;
    if (scanner.find(header))
        scanner.find(entry, &value);
    return value;
}

int scanForSlots(const std::filesystem::path &path)
{
    static const char *const keys[] = {"0=", "1=", "2=", "3=", "4=", "5=", "6=", "7=", "8=", "9="};
    LineScanner scanner(path);
    std::string value;
    int found = 0;
    for (const std::string_view header : {"[Drive]", "[Folder]"}) {
        if (!scanner.find(header))
            return found;
        for (const char *key : keys)
            found += scanner.find(key, &value) ? 1 : 0;
    }
    return found;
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

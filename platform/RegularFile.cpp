#include "platform/RegularFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr Error::Kind NotReadable = Error::Kind::FileNotReadable;

// The most a read of a whole file asks for at once: a piece that stays in the
// processor's cache between its clearing and its filling.
constexpr std::size_t Piece = 65536;

// How much the next read asks for, `kept` bytes read of a file examined at
// `size`: what is left of that size, then one byte to find the end, then whole
// pieces of a file that grew, or says size 0 and still has bytes, as the
// kernel's own files do.
std::size_t nextPiece(std::size_t kept, std::size_t size)
{
    if (kept < size)
        return std::min(Piece, size - kept);
    return kept == size && size > 0 ? 1 : Piece;
}

const char *typeName(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

Error notRegular(const std::filesystem::path &path, mode_t mode)
{
    return Error(failureMessage("refusing", path,
                                std::string("it is ") + typeName(mode) + ", not a regular file"),
                 NotReadable);
}

// The status of `path`, links followed; false when nothing is there.
bool examine(const std::filesystem::path &path, struct stat &status)
{
    if (::stat(path.c_str(), &status) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw Error(systemFailure("cannot examine", path), NotReadable);
}

} // namespace

Descriptor openRegularFile(const std::string &path, struct stat *examined)
{
    // No stat before the open: it would walk the path a second time, and what it
    // saw could be swapped before the open anyway. O_NONBLOCK keeps a FIFO from
    // holding the open, O_NOCTTY keeps a terminal from becoming ours, and the
    // fstat below refuses whatever was opened that is not a regular file.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Examined straight into the caller's status: a store read comes here every time.
    struct stat own;
    struct stat &status = examined ? *examined : own;
    if (!file.valid()) {
        if (errno == ENOENT)
            return file;
        // A socket cannot be opened at all: say what is there rather than why the
        // open failed. When that cannot be told either, the open's reason stands.
        const Error openFailure(systemFailure("cannot open", path), NotReadable);
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            throw notRegular(path, status.st_mode);
        throw openFailure;
    }
    if (::fstat(file.get(), &status) != 0)
        throw Error(systemFailure("cannot examine", path), NotReadable);
    if (!S_ISREG(status.st_mode))
        throw notRegular(path, status.st_mode);
    return file;
}

bool checkWritableAsFile(const std::filesystem::path &path)
{
    struct stat status
    {};
    if (!examine(path, status))
        return false;
    if (!S_ISREG(status.st_mode))
        throw notRegular(path, status.st_mode);
    return true;
}

std::string readAll(const Descriptor &file, const std::filesystem::path &path,
                    std::optional<std::size_t> size)
{
    if (!size) {
        struct stat status
        {};
        size = ::fstat(file.get(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
    }
    // The bytes go straight into the text's own room, a piece at a time: each
    // piece is cleared as the text grows over it while it is in the processor's
    // cache, and the read fills it there, so that a large file is neither
    // copied from a buffer nor cleared in memory first. The room is taken at
    // once for the size examined; a file that grew meanwhile still reads to its end.
    std::string text;
    text.reserve(*size + 1);
    for (;;) {
        const std::size_t kept = text.size();
        const std::size_t piece = nextPiece(kept, *size);
        text.resize(kept + piece);
        ssize_t count = 0;
        do
            count = ::read(file.get(), text.data() + kept, piece);
        while (count < 0 && errno == EINTR);
        if (count < 0)
            throw Error(systemFailure("cannot read", path), NotReadable);
        text.resize(kept + static_cast<std::size_t>(count));
        if (count == 0)
            return text;
    }
}

std::optional<std::string> readRegularFile(const std::filesystem::path &path)
{
    const Descriptor file = openRegularFile(path);
    if (!file.valid())
        return std::nullopt;
    return readAll(file, path);
}

} // namespace platform

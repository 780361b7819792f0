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

// The least room a read starts in: one of the kernel's own files says size 0
// and still has bytes.
constexpr std::size_t MinimumRoom = 4096;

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
    // The bytes go straight into the text's own room, which nothing fills
    // before them: a large file is neither copied from a buffer nor its room
    // cleared first. The room is one byte past the size examined, so that a
    // file of that size takes one read, which stops short of the room there; a
    // file that grew meanwhile fills it and is read on in a room twice as large.
    std::string text;
    std::size_t room = std::max(*size + 1, MinimumRoom);
    bool ended = false;
    int failure = 0;
    while (!ended && failure == 0) {
        const std::size_t kept = text.size();
        // An exception from within the filling would leave the text undefined:
        // a failure is only noted there, and thrown once the text is whole again.
        text.resize_and_overwrite(room, [&](char *bytes, std::size_t) {
            std::size_t length = kept;
            while (length < room) {
                const ssize_t count = ::read(file.get(), bytes + length, room - length);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0) {
                    failure = errno;
                    break;
                }
                length += static_cast<std::size_t>(count);
                // Short of the room at the size examined is the end, without a
                // read that finds nothing; short elsewhere, it shrank or grew.
                if (count == 0 || (length == *size && length < room)) {
                    ended = true;
                    break;
                }
            }
            return length;
        });
        room *= 2;
    }
    if (failure != 0) {
        errno = failure;
        throw Error(systemFailure("cannot read", path), NotReadable);
    }
    return text;
}

std::optional<std::string> readRegularFile(const std::filesystem::path &path)
{
    const Descriptor file = openRegularFile(path);
    if (!file.valid())
        return std::nullopt;
    return readAll(file, path);
}

} // namespace platform

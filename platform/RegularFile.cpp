#include "platform/RegularFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr Error::Kind NotReadable = Error::Kind::FileNotReadable;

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
    // Room for the size the file has now, so that a large file is not copied
    // again at every doubling of the text; one that grows meanwhile still reads
    // to its end.
    if (!size) {
        struct stat status
        {};
        if (::fstat(file.get(), &status) == 0 && status.st_size > 0)
            size = static_cast<std::size_t>(status.st_size);
    }
    std::string text;
    if (size)
        text.reserve(*size);
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0)
            return text;
        if (count < 0 && errno != EINTR)
            throw Error(systemFailure("cannot read", path), NotReadable);
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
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

#include "platform/profile/FileContent.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int Descriptor::close()
{
    return ::close(std::exchange(fd_, -1));
}

FileContent readContent(const std::filesystem::path &path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT)
            return {};
        throw Error(systemFailure("cannot open", path));
    }
    struct stat status
    {};
    if (::fstat(file.get(), &status) != 0)
        throw Error(systemFailure("cannot examine", path));
    FileContent content{{}, status.st_mode & 07777};
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0)
            return content;
        if (count < 0 && errno != EINTR)
            throw Error(systemFailure("cannot read", path));
        if (count > 0)
            content.text.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace platform::detail

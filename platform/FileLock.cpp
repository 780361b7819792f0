/*
 * Takes a blocking flock on an open descriptor.
 */
#include "platform/FileLock.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <sys/file.h>

namespace platform {

void lockExclusive(int fd, std::string_view what, const std::filesystem::path &name)
{
    while (::flock(fd, LOCK_EX) != 0) {
        // A signal can interrupt the wait; the lock is then asked for again.
        if (errno != EINTR)
            throw Error(systemFailure(what, name));
    }
}

} // namespace platform

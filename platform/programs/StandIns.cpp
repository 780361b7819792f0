#include "platform/programs/StandIns.h"

#include "platform/PlatformError.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// The trailing components of the bin-to-libexec path ("libexec/sorvane"): a
// program whose own folder ends in them is a stand-in itself.
bool isStandInFolder(const std::filesystem::path &folder)
{
    std::filesystem::path tail;
    for (const std::filesystem::path &part : std::filesystem::path(SORVANE_BIN_TO_LIBEXEC))
        if (part != "..")
            tail /= part;
    auto folderPart = folder.end();
    auto tailPart = tail.end();
    while (tailPart != tail.begin()) {
        if (folderPart == folder.begin() || *--folderPart != *--tailPart)
            return false;
    }
    return true;
}

// The folder of the stand-ins, beside the running program, which stays where it
// is while it runs: found once per process. A failed look-up is not kept.
const std::filesystem::path &standInFolder()
{
    static const std::filesystem::path folder = [] {
        // One readlink: a look at the link first, as std::filesystem takes, costs
        // as much again in /proc.
        char self[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
        if (length <= 0 || std::size_t(length) == sizeof self)
            throw Error(std::string("cannot find the running program: ") +
                            (length < 0 ? std::strerror(errno) : "its path is too long"),
                        Error::Kind::ProgramNotFound);
        const std::filesystem::path own =
            std::filesystem::path(std::string(self, std::size_t(length))).parent_path();
        // The command interpreter stand-in starts SUBST from libexec itself.
        if (isStandInFolder(own))
            return own;
        return (own / SORVANE_BIN_TO_LIBEXEC).lexically_normal();
    }();
    return folder;
}

} // namespace

std::filesystem::path standInPath(std::string_view name)
{
    return standInFolder() / name;
}

} // namespace platform

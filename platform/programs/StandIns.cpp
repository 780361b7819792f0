#include "platform/programs/StandIns.h"

#include "platform/PlatformError.h"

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

// The folder of the running program, which stays where it is while it runs:
// read once per process. A failed read is not kept.
const std::filesystem::path &programFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            throw Error("cannot find the running program: " + error.message(),
                        Error::Kind::ProgramNotFound);
        return self.parent_path();
    }();
    return folder;
}

} // namespace

std::filesystem::path standInPath(std::string_view name)
{
    const std::filesystem::path &folder = programFolder();
    // The command interpreter stand-in starts SUBST from libexec itself.
    if (isStandInFolder(folder))
        return folder / name;
    return (folder / SORVANE_BIN_TO_LIBEXEC / name).lexically_normal();
}

} // namespace platform

/*
 * Examines a folder against a FolderRule and turns the result into a value, a text or an
 * exception. folderFault gets the status by path and hands it to folderFaultOf, which also serves
 * callers that already hold a status from an open descriptor. The first failing check decides the
 * fault, and throwFault and faultText then work from that value alone.
 */
#include "platform/FolderFault.h"

#include "platform/Failure.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Kind = FolderFault::Kind;

FolderFault fault(Kind kind, const std::filesystem::path &folder)
{
    FolderFault found;
    found.kind = kind;
    found.folder = folder;
    return found;
}

} // namespace

std::string modeText(mode_t mode)
{
    char text[8];
    // The mask drops the file type bits: 040755 becomes "0755", and at most four digits fit the
    // buffer with its terminator.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

FolderFault folderFault(const std::filesystem::path &folder, FolderRule rule)
{
    struct stat status;
    // stat would report a link's target, so only lstat lets folderFaultOf see the link itself.
    const int examined = rule == FolderRule::Private ? ::lstat(folder.c_str(), &status)
                                                     : ::stat(folder.c_str(), &status);
    if (examined != 0) {
        FolderFault found = fault(errno == ENOENT ? Kind::Missing : Kind::Unexaminable, folder);
        found.error = errno;
        return found;
    }
    return folderFaultOf(status, folder, rule);
}

FolderFault folderFaultOf(const struct stat &status, const std::filesystem::path &folder,
                          FolderRule rule)
{
    if (S_ISLNK(status.st_mode))
        return fault(Kind::Link, folder);
    if (!S_ISDIR(status.st_mode))
        return fault(Kind::NotAFolder, folder);
    // The owner is checked before the mode, so another user's folder gives OtherOwner even when it
    // is also open to others. drivesFolder relies on this: it skips a runtime folder for other
    // faults but keeps one with OtherOwner.
    if (status.st_uid != geteuid()) {
        FolderFault found = fault(Kind::OtherOwner, folder);
        found.owner = status.st_uid;
        return found;
    }
    // Mode 0755 leaves 055 under Private and is refused, but leaves 0 under Named and passes,
    // since 022 covers only the write bits.
    const mode_t forbidden = rule == FolderRule::Private ? 077 : 022;
    if ((status.st_mode & forbidden) != 0) {
        FolderFault found = fault(Kind::OpenToOthers, folder);
        found.mode = status.st_mode & 07777;
        return found;
    }
    return {};
}

std::string faultText(const FolderFault &fault)
{
    switch (fault.kind) {
    case Kind::None:
        break;
    case Kind::Missing:
        return failureMessage("refusing", fault.folder, "it does not exist");
    case Kind::Unexaminable:
        return failureMessage("cannot examine", fault.folder, std::strerror(fault.error));
    case Kind::Link:
        return failureMessage("refusing", fault.folder, "it is a symbolic link, not a folder");
    case Kind::NotAFolder:
        return failureMessage("refusing", fault.folder, "it is not a folder");
    case Kind::OtherOwner:
        // Built only for its text, so the wording matches the exception that throwFault raises.
        return NotOwnedError(fault.folder, fault.owner).what();
    case Kind::OpenToOthers:
        return failureMessage("refusing", fault.folder,
                              "other users have access to it (mode " + modeText(fault.mode) + ")");
    }
    return {};
}

void throwFault(const FolderFault &fault)
{
    if (fault.kind == Kind::OtherOwner)
        throw NotOwnedError(fault.folder, fault.owner);
    if (fault)
        throw Error(faultText(fault), Error::Kind::DrivesFolderUnusable);
}

} // namespace platform

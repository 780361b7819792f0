#include "platform/drives/SlotState.h"

#include "platform/Ascii.h"
#include "platform/drives/Subst.h"
#include "platform/drives/TransientFolders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isFolder(const std::string &path, struct stat &status)
{
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

EntryKind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;
}

std::string readLink(const std::filesystem::path &link)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? std::string() : target.string();
}

SlotStatus only(SlotState state, EntryKind holder = EntryKind::None)
{
    return {state, holder, {}, {}, {}, {}, {}};
}

} // namespace

std::string_view stateWord(SlotState state)
{
    switch (state) {
    case SlotState::Unset:
        return "unset";
    case SlotState::BadLetter:
        return "bad-letter";
    case SlotState::Waiting:
        return "waiting";
    case SlotState::Missing:
        return "missing";
    case SlotState::Unsafe:
        return "unsafe";
    case SlotState::Unmapped:
        return "unmapped";
    case SlotState::Taken:
        return "taken";
    case SlotState::Elsewhere:
        return "elsewhere";
    case SlotState::Transient:
        return "transient";
    case SlotState::Live:
        return "live";
    }
    return "unset";
}

bool isLive(SlotState state)
{
    return state == SlotState::Live || state == SlotState::Transient;
}

SlotStatus slotStatus(std::string_view letter, std::string_view folder, const CheckedFolder &drives)
{
    if (letter.empty())
        return only(SlotState::Unset);
    if (letter.size() != 1 || !isAsciiLetter(letter[0]))
        return only(SlotState::BadLetter);
    struct stat folderStatus;
    if (!isFolder(std::string(folder), folderStatus))
        return only(SlotState::Missing);
    if (drives.fault && drives.fault.kind != FolderFault::Kind::Missing)
        return {SlotState::Unsafe, EntryKind::None, {}, drives.fault, {}, {}, {}};
    const std::filesystem::path link = drives.path / driveLinkName(letter[0]);
    struct stat entry;
    if (::lstat(link.c_str(), &entry) != 0)
        return only(SlotState::Unmapped);
    if (!S_ISLNK(entry.st_mode))
        return only(SlotState::Taken, kindOf(entry.st_mode));
    const std::string target = readLink(link);
    struct stat reached;
    if (::stat(link.c_str(), &reached) == 0 && reached.st_dev == folderStatus.st_dev &&
        reached.st_ino == folderStatus.st_ino) {
        const std::filesystem::path emptied =
            transientFolderOf(target, drives.path, transientFolders());
        if (!emptied.empty())
            return {SlotState::Transient, EntryKind::None, target, {}, emptied.string(), {}, {}};
        return {SlotState::Live, EntryKind::None, target, {}, {}, {}, {}};
    }
    return {SlotState::Elsewhere, EntryKind::None, target, {}, {}, {}, {}};
}

} // namespace platform

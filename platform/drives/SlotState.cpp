#include "platform/drives/SlotState.h"

#include "platform/Ascii.h"
#include "platform/drives/Subst.h"
#include "platform/drives/TransientFolders.h"

#include <climits>
#include <fcntl.h>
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

// The text of the link `name` in the folder `at` (or at the path `name`).
std::string readLink(int at, const char *name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(at, name, target, sizeof target);
    return length > 0 && std::size_t(length) < sizeof target
               ? std::string(target, std::size_t(length))
               : std::string();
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

namespace {

// slotStatus with the link `name` examined in the folder `at` (or at the path
// `name`), a live one judged Transient against what `transient` gives.
template <typename Transient>
SlotStatus statusOf(std::string_view letter, std::string_view folder, const CheckedFolder &drives,
                    int at, const char *name, const Transient &transient)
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
    struct stat entry;
    if (::fstatat(at, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return only(SlotState::Unmapped);
    if (!S_ISLNK(entry.st_mode))
        return only(SlotState::Taken, kindOf(entry.st_mode));
    const std::string target = readLink(at, name);
    struct stat reached;
    if (::fstatat(at, name, &reached, 0) == 0 && reached.st_dev == folderStatus.st_dev &&
        reached.st_ino == folderStatus.st_ino) {
        const std::filesystem::path emptied = transientFolderOf(target, drives.path, transient());
        if (!emptied.empty())
            return {SlotState::Transient, EntryKind::None, target, {}, emptied.string(), {}, {}};
        return {SlotState::Live, EntryKind::None, target, {}, {}, {}, {}};
    }
    return {SlotState::Elsewhere, EntryKind::None, target, {}, {}, {}, {}};
}

} // namespace

SlotStatus slotStatus(std::string_view letter, std::string_view folder, const CheckedFolder &drives)
{
    const std::string link =
        letter.size() == 1 ? (drives.path / driveLinkName(letter[0])).string() : std::string();
    return statusOf(letter, folder, drives, AT_FDCWD, link.c_str(),
                    [] { return transientFolders(); });
}

SlotStatus slotStatus(std::string_view letter, std::string_view folder,
                      const OpenDrivesFolder &drives,
                      const std::vector<std::filesystem::path> &transient)
{
    const std::string name = letter.size() == 1 ? driveLinkName(letter[0]) : std::string();
    return statusOf(letter, folder, CheckedFolder{drives.path, {}}, drives.folder.get(),
                    name.c_str(),
                    [&]() -> const std::vector<std::filesystem::path> & { return transient; });
}

SlotStatus slotStatusOfMadeLink(std::string_view letter, std::string_view folder, char madeLetter,
                                std::string_view madeTarget, const OpenDrivesFolder &drives,
                                const std::vector<std::filesystem::path> &transient)
{
    const bool ours = letter.size() == 1 && isAsciiLetter(letter[0]) &&
                      upperAscii(letter[0]) == madeLetter && !madeTarget.empty() &&
                      madeTarget == folder;
    if (!ours)
        return slotStatus(letter, folder, drives, transient);
    // Nothing to look at again. symlinkat made this very entry, a link with
    // this text, in the folder held open since it passed its checks, where
    // nobody but its owner and root can change an entry; the command had found
    // `folder` a folder just before. The text being the folder's own absolute,
    // lexically normal name, the link reaches it by that name, as the kernel
    // resolves both alike. What another of the user's programs does to the
    // link afterwards, a second look could miss all the same: the state is
    // the one the mapping made. A text of another form (a relative folder, or
    // one with "..") may reach another folder, and is examined.
    const std::string target(madeTarget);
    const std::filesystem::path emptied = transientFolderOf(target, drives.path, transient);
    if (!emptied.empty())
        return {SlotState::Transient, EntryKind::None, target, {}, emptied.string(), {}, {}};
    return {SlotState::Live, EntryKind::None, target, {}, {}, {}, {}};
}

} // namespace platform

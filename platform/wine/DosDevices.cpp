#include "platform/wine/DosDevices.h"

#include "platform/AbsolutePath.h"
#include "platform/Ascii.h"
#include "platform/DriveLinks.h"
#include "platform/Failure.h"
#include "platform/FileLock.h"
#include "platform/Ownership.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

const char *const FolderName = "dosdevices";

// Wine makes "c:" before anything else of a prefix it creates.
const char *const SystemDrive = "c:";

std::string lowerName(char letter)
{
    return std::string(1, lowerAscii(letter)) + ":";
}

// Why the prefix folder cannot be looked through.
std::string prefixFailure(int error)
{
    if (error == ENOENT)
        return "missing";
    if (error == ENOTDIR)
        return "not a folder";
    return std::string("cannot open it: ") + std::strerror(error);
}

// Why the prefix's dosdevices cannot be used, or the empty string when it is a
// folder of its own. The open that follows refuses a link all the same, should
// one take the folder's place in between.
std::string folderFailure(int prefixFd)
{
    struct stat status;
    if (fstatat(prefixFd, FolderName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? "half created: it has no dosdevices folder"
                               : std::string("cannot examine dosdevices: ") + std::strerror(errno);
    if (S_ISLNK(status.st_mode))
        return "its dosdevices is a symbolic link";
    if (!S_ISDIR(status.st_mode))
        return "its dosdevices is not a folder";
    return {};
}

// Why a folder of the prefix, `what`, is not safe to make links in: another
// user's, or one that others may change under us (any group or other write
// permission, sticky or not), so that a letter of ours could be swapped for
// theirs. Empty when it is safe.
std::string controlFailure(int fd, const std::string &what)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return "cannot examine " + what + ": " + std::strerror(errno);
    if (status.st_uid != geteuid())
        return what + " belongs to another user (" + userName(status.st_uid) + ")";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return what + " is writable by other users";
    return {};
}

// The letter an entry's name holds a drive for ("z:", "Z:", "z::", "Z::"), as
// an upper-case letter; 0 for any other name.
char heldLetter(std::string_view name)
{
    if ((name.size() == 2 || (name.size() == 3 && name[2] == ':')) && isAsciiLetter(name[0]) &&
        name[1] == ':')
        return upperAscii(name[0]);
    return 0;
}

// The text of the symbolic link `name` in the folder `fd` (AT_FDCWD: the
// current folder), never followed; nullopt when it is no link or cannot be read.
std::optional<std::string> linkText(int fd, const char *name)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = readlinkat(fd, name, text.data(), text.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// Whether `folder` is written as a mapping's link writes it: absolute, lexically
// normal, without a trailing separator.
bool isMappingFolder(const std::string &folder)
{
    return folder.starts_with('/') && absolutePathForm(folder) == folder;
}

// Closes a listing of a folder when it goes.
struct Listing
{
    DIR *dir;
    ~Listing() { closedir(dir); }
};

} // namespace

std::string_view letterStateName(LetterState state)
{
    switch (state) {
    case LetterState::There:
        return "there";
    case LetterState::Held:
        return "held";
    case LetterState::Missing:
        break;
    }
    return "missing";
}

std::string sorvaneTarget(const fs::path &drives, char letter)
{
    // Joined as text: the form has no trailing separator but in "/".
    std::string target = absolutePathForm(drives.string());
    if (!target.ends_with('/'))
        target += '/';
    return target + driveLinkName(letter);
}

std::string folderTarget(std::string_view folder)
{
    return folder == "/" ? std::string("/.") : std::string(folder) + "/.";
}

bool isFolderTarget(std::string_view target)
{
    if (!target.ends_with("/."))
        return false;
    const std::string folder =
        target.size() == 2 ? std::string("/") : std::string(target.substr(0, target.size() - 2));
    return isMappingFolder(folder) && folderTarget(folder) == target;
}

PrefixSkipped::PrefixSkipped(const fs::path &prefix, const std::string &reason)
    : Error("skipped the Wine prefix " + prefix.string() + ": " + reason), reason_(reason)
{}

DosDevices::DosDevices(const fs::path &prefix, LetterLinks links) : prefix_(prefix), links_(links)
{
    if (!prefix.is_absolute())
        throw PrefixSkipped(prefix, "not an absolute path");
    if (const std::string problem = openFolders(); !problem.empty()) {
        closeFolders();
        throw PrefixSkipped(prefix, problem);
    }
}

std::string DosDevices::openFolders()
{
    // O_PATH: the prefix folder is only passed through, never read.
    prefixFd_ = open(prefix_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (prefixFd_ < 0)
        return prefixFailure(errno);
    if (std::string problem = controlFailure(prefixFd_, "the prefix"); !problem.empty())
        return problem;
    if (std::string problem = folderFailure(prefixFd_); !problem.empty())
        return problem;
    folderFd_ = openat(prefixFd_, FolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd_ < 0)
        return std::string("cannot open dosdevices: ") + std::strerror(errno);
    if (std::string problem = controlFailure(folderFd_, "its dosdevices"); !problem.empty())
        return problem;
    if (!exists(SystemDrive))
        return "half created: its dosdevices has no c:";
    return {};
}

DosDevices::~DosDevices()
{
    closeFolders();
}

void DosDevices::closeFolders()
{
    if (folderFd_ >= 0)
        close(folderFd_);
    if (prefixFd_ >= 0)
        close(prefixFd_);
    folderFd_ = prefixFd_ = -1;
}

bool DosDevices::exists(const std::string &name) const
{
    struct stat status;
    return fstatat(folderFd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::string> DosDevices::ownTarget(const std::string &name, const fs::path &drives,
                                                 char letter) const
{
    std::optional<std::string> target = linkText(folderFd_, name.c_str());
    if (target && (links_ == LetterLinks::Folder ? isFolderTarget(*target)
                                                 : *target == sorvaneTarget(drives, letter)))
        return target;
    return std::nullopt;
}

std::optional<std::string> DosDevices::wantedTarget(const fs::path &drives, char letter) const
{
    if (links_ == LetterLinks::DrivesFolder)
        return sorvaneTarget(drives, letter);
    const std::optional<std::string> folder =
        linkText(AT_FDCWD, (drives / driveLinkName(letter)).c_str());
    if (!folder || !isMappingFolder(*folder))
        return std::nullopt;
    return folderTarget(*folder);
}

std::array<LetterState, 26> DosDevices::letters(const fs::path &drives) const
{
    std::array<LetterState, 26> states;
    states.fill(LetterState::Missing);
    // A listing of its own descriptor, so the folder held open stays as it is.
    const int listed = fcntl(folderFd_, F_DUPFD_CLOEXEC, 0);
    DIR *dir = listed < 0 ? nullptr : fdopendir(listed);
    if (!dir) {
        const int error = errno;
        if (listed >= 0)
            close(listed);
        throw PrefixSkipped(prefix_,
                            std::string("cannot list dosdevices: ") + std::strerror(error));
    }
    const Listing listing{dir};
    rewinddir(dir); // the copy shares the held descriptor's offset
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        const char letter = heldLetter(name);
        if (!letter)
            continue;
        LetterState &state = states[letter - 'A'];
        const std::optional<std::string> own =
            name == lowerName(letter) ? ownTarget(lowerName(letter), drives, letter) : std::nullopt;
        if (!own) {
            if (state == LetterState::Missing)
                state = LetterState::Held;
            continue;
        }
        // Sorvane's link to another folder than the mapping's holds nothing:
        // it is made anew.
        const std::optional<std::string> wanted = wantedTarget(drives, letter);
        if (!wanted || *own == *wanted)
            state = LetterState::There;
    }
    if (errno != 0)
        throw PrefixSkipped(prefix_,
                            std::string("cannot list dosdevices: ") + std::strerror(errno));
    return states;
}

void DosDevices::requireWritable() const
{
    // Asked of the kernel, not worked out from the mode: a read-only or
    // immutable folder refuses even root.
    if (faccessat(folderFd_, ".", W_OK | X_OK, 0) != 0)
        throw PrefixSkipped(prefix_, std::string("not writable: ") + std::strerror(errno));
}

void DosDevices::lock() const
{
    lockExclusive(folderFd_, "cannot lock", prefix_ / FolderName);
}

void DosDevices::link(const fs::path &drives, char letter) const
{
    const std::optional<std::string> wanted = wantedTarget(drives, letter);
    if (!wanted)
        return;
    const std::string name = lowerName(letter);
    // A link of Sorvane's own to another folder, which a listing finds Missing,
    // makes way; a link into the drives folder is never of another folder.
    if (links_ == LetterLinks::Folder && ownTarget(name, drives, letter) &&
        unlinkat(folderFd_, name.c_str(), 0) != 0 && errno != ENOENT)
        throw Error(systemFailure("cannot remove", prefix_ / FolderName / name));
    // An entry made since the listing wins: symlinkat never replaces. The
    // listing is as fresh as a look here would be: the same folder, read
    // under the same lock, a moment before.
    if (symlinkat(wanted->c_str(), folderFd_, name.c_str()) != 0 && errno != EEXIST)
        throw Error(systemFailure("cannot create", prefix_ / FolderName / name));
}

void DosDevices::unlink(const fs::path &drives, char letter) const
{
    const std::string name = lowerName(letter);
    if (!ownTarget(name, drives, letter))
        return;
    if (unlinkat(folderFd_, name.c_str(), 0) != 0 && errno != ENOENT)
        throw Error(systemFailure("cannot remove", prefix_ / FolderName / name));
}

} // namespace platform::wine

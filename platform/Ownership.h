#pragma once

#include "platform/PlatformError.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

// Whose files: everything Sorvane creates, writes, locks or replaces belongs to
// the user it runs as. A program run with another user's environment (root
// under "sudo -E", say) would otherwise leave files of its own in that user's
// folders, which the user can then neither read nor replace.
namespace platform {

// The name of the user `uid` in /etc/passwd; "uid <n>" when it has none there.
std::string userName(uid_t uid);

// What a write is refused with when it would go into, or replace, what another
// user owns. Its text names the path and the owner.
class NotOwnedError : public Error
{
public:
    NotOwnedError(const std::filesystem::path &path, uid_t owner);
    const std::filesystem::path &path() const { return path_; }
    uid_t owner() const { return owner_; }

private:
    std::filesystem::path path_;
    uid_t owner_;
};

// Throws NotOwnedError when there is a file, a folder or a link at `path` (a
// link examined itself, not followed) that belongs to another user than the
// effective one. Nothing at `path` passes. Throws Error when it cannot be examined.
void requireOwnEntry(const std::filesystem::path &path);

// Throws NotOwnedError when the folder `folder` (links followed) exists and
// belongs to another user than the effective one; as requireOwnEntry otherwise.
void requireOwnFolder(const std::filesystem::path &folder);

// Where a write of the file `path` goes: `path` itself when it is no link, else
// its target, as a user who linked the file (into a synced folder, say)
// expects. What is there must be the effective user's: the file, or the link
// and its target (when nothing is there yet, the folder the target would be
// made in); another user's link could lead anywhere, and another user's file
// must not be replaced by one of ours. Throws NotOwnedError when it is not, and
// Error when it cannot be examined or the link cannot be followed.
std::filesystem::path ownWriteTarget(const std::filesystem::path &path);

// Throws NotOwnedError when createOwnFolders(folder, ...) would refuse: when
// `folder` exists and is another user's, or the existing folder that the first
// missing one would be made in is another user's and has no sticky bit. Makes
// nothing. Throws Error when a folder on the way cannot be examined.
void requireOwnPlaceFor(const std::filesystem::path &folder);

// Creates the folders of `folder` that are missing, each with `mode` (less the
// umask), so that every folder Sorvane makes is the effective user's. The
// existing folder the first of them goes into must be the effective user's too,
// or a shared one with the sticky bit (as /tmp is), where nobody else can move
// or remove what is made in it. Throws NotOwnedError when it is another user's,
// before anything is created, and Error when a folder cannot be made or the
// path leads to something that is not a folder.
void createOwnFolders(const std::filesystem::path &folder, mode_t mode);

} // namespace platform

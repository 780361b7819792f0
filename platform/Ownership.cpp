#include "platform/Ownership.h"

#include "platform/AbsolutePath.h"
#include "platform/Failure.h"
#include "platform/PasswordFile.h"

#include <optional>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string ownerText(const fs::path &path, uid_t owner)
{
    return failureMessage("refusing", path,
                          "it belongs to the user " + userName(owner) + ", not to " +
                              userName(geteuid()));
}

// The status of `path`; false when nothing is there. Throws Error otherwise.
bool examine(const fs::path &path, struct stat &status, bool followLinks)
{
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw Error(systemFailure("cannot examine", path));
}

void requireOwner(const fs::path &path, const struct stat &status)
{
    if (status.st_uid != geteuid())
        throw NotOwnedError(path, status.st_uid);
}

// The nearest folder of `folder`'s own chain that exists: `folder` itself, or
// the parent that the first missing folder would go into.
fs::path existingAncestor(const fs::path &folder, struct stat &status)
{
    fs::path existing = folder;
    while (!examine(existing, status, true)) {
        if (!existing.has_relative_path())
            break;
        existing = existing.parent_path();
    }
    return existing;
}

// `folder` absolute and lexically normal, without a trailing separator.
fs::path normalFolder(const fs::path &folder)
{
    return absolutePathForm(folder.string());
}

} // namespace

std::string userName(uid_t uid)
{
    if (const std::optional<PasswordEntry> entry = passwordEntry(uid))
        return entry->name;
    return "uid " + std::to_string(uid);
}

NotOwnedError::NotOwnedError(const fs::path &path, uid_t owner)
    : Error(ownerText(path, owner), Kind::NotOwned), path_(path), owner_(owner)
{}

void requireOwnEntry(const fs::path &path)
{
    struct stat status;
    if (examine(path, status, false))
        requireOwner(path, status);
}

void requireOwnFolder(const fs::path &folder)
{
    struct stat status;
    if (examine(folder, status, true))
        requireOwner(folder, status);
}

fs::path ownWriteTarget(const fs::path &path)
{
    struct stat status;
    if (!examine(path, status, false))
        return path;
    requireOwner(path, status);
    if (!S_ISLNK(status.st_mode))
        return path;
    // Read, not canonical'd: weakly_canonical gives a dangling link's own path,
    // and the file would then replace the link rather than be made where it leads.
    std::error_code error;
    const fs::path text = fs::read_symlink(path, error);
    const fs::path target =
        error ? fs::path() : fs::weakly_canonical(path.parent_path() / text, error);
    if (error)
        throw Error("cannot follow the link " + path.string() + ": " + error.message());
    if (examine(target, status, false))
        requireOwner(target, status);
    else
        requireOwnFolder(target.parent_path());
    return target;
}

namespace {

// requireOwnPlaceFor on `wanted`, normal already; returns the folder it examined.
fs::path requireOwnPlaceForNormal(const fs::path &wanted, struct stat &status)
{
    fs::path existing = existingAncestor(wanted, status);
    if (existing == wanted || (status.st_mode & S_ISVTX) == 0)
        requireOwner(existing, status);
    return existing;
}

} // namespace

void requireOwnPlaceFor(const fs::path &folder)
{
    struct stat status;
    requireOwnPlaceForNormal(normalFolder(folder), status);
}

void createOwnFolders(const fs::path &folder, mode_t mode)
{
    const fs::path wanted = normalFolder(folder);
    struct stat status;
    const fs::path existing = requireOwnPlaceForNormal(wanted, status);
    // Only the folders below the one that exists are made: each mkdir walks the
    // whole path again.
    if (existing != wanted) {
        fs::path partial = existing;
        for (const fs::path &part : wanted.lexically_relative(existing)) {
            partial /= part;
            if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
                throw Error(systemFailure("cannot create the folder", partial));
        }
        if (!examine(wanted, status, true))
            throw Error(wanted.string() + " is not a folder");
    }
    if (!S_ISDIR(status.st_mode))
        throw Error(wanted.string() + " is not a folder");
}

} // namespace platform

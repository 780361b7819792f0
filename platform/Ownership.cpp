#include "platform/Ownership.h"

#include "platform/Failure.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <optional>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

const char *const PasswordFile = "/etc/passwd";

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
    fs::path normal = (folder.is_absolute() ? folder : fs::absolute(folder)).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

} // namespace

std::string userName(uid_t uid)
{
    // /etc/passwd itself rather than getpwuid: the login programs are linked
    // statically, and the system's other user databases (systemd's, LDAP) are
    // modules that such a program cannot load without crashing.
    std::string table;
    try {
        table = readRegularFile(PasswordFile).value_or("");
    } catch (const Error &) {
        // Unreadable: the number names the user all the same.
    }
    const std::string number = std::to_string(uid);
    for (std::string_view rest = table; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t nameEnd = line.find(':');
        const std::size_t idStart = line.find(':', nameEnd + 1);
        if (nameEnd == 0 || nameEnd == std::string_view::npos || idStart == std::string_view::npos)
            continue;
        const std::string_view id =
            line.substr(idStart + 1, line.find(':', idStart + 1) - idStart - 1);
        if (id == number)
            return std::string(line.substr(0, nameEnd));
    }
    return "uid " + number;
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

void requireOwnPlaceFor(const fs::path &folder)
{
    const fs::path wanted = normalFolder(folder);
    struct stat status;
    const fs::path existing = existingAncestor(wanted, status);
    if (existing == wanted || (status.st_mode & S_ISVTX) == 0)
        requireOwner(existing, status);
}

void createOwnFolders(const fs::path &folder, mode_t mode)
{
    requireOwnPlaceFor(folder);
    const fs::path wanted = normalFolder(folder);
    fs::path partial;
    for (const fs::path &part : wanted) {
        partial /= part;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            throw Error(systemFailure("cannot create the folder", partial));
    }
    struct stat status;
    if (!examine(wanted, status, true) || !S_ISDIR(status.st_mode))
        throw Error(wanted.string() + " is not a folder");
}

} // namespace platform

/*
 * Parses SUBST command lines and carries them out on a folder of symbolic links, one per drive
 * letter. Parsing yields either a request or the text of a refusal; carryOutSubst then hands the
 * request to listing, mapping or unmapping, and runSubst adds the publishing step. The links are
 * the only record of a mapping, so nothing is cached here between calls. Mapping and unmapping
 * work relative to the open folder's descriptor, while listing and publishing go by its path. Once
 * parsing is done, failures are thrown as Error.
 */
#include "platform/drives/Subst.h"

#include "platform/AbsolutePath.h"
#include "platform/Ascii.h"
#include "platform/DriveLinks.h"
#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/places/Places.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDrive(const std::string &argument)
{
    return argument.size() == 2 && isAsciiLetter(argument[0]) && argument[1] == ':';
}

bool isUnmapSwitch(const std::string &argument)
{
    return argument.size() == 2 && argument[0] == '/' && upperAscii(argument[1]) == 'D';
}

std::string invalidParameter(const std::string &argument)
{
    return "Invalid parameter - " + argument;
}

std::string incorrectNumber(const std::string &argument)
{
    return "Incorrect number of parameters - " + argument;
}

bool isFolder(const std::string &folder)
{
    struct stat status;
    // stat follows links, so a folder reached through a link counts as one.
    return !folder.empty() && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the link `name` in `drives` points where mapDrive points its links:
// at an absolute, lexically normal path. The drives folder is Sorvane's alone,
// but a link that no mapping could have made (relative, "..", a trailing '/')
// was put there by another hand and stays.
bool couldBeMapping(const OpenDrivesFolder &drives, const std::string &name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(drives.folder.get(), name.c_str(), target, sizeof target);
    // readlinkat does not report truncation: a text that fills the whole buffer may have been cut
    // short, so it is not judged.
    if (length <= 0 || std::size_t(length) == sizeof target)
        return false;
    const std::string text(target, std::size_t(length));
    // A link to "/srv/a/../b" normalises to "/srv/b", differs from its own text and is refused.
    return text.starts_with('/') && absolutePathForm(text) == text;
}

} // namespace

std::variant<SubstRequest, std::string>
parseSubstArguments(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return SubstRequest{};
    const std::string &drive = arguments[0];
    // The drive is judged before the count, so a lone "ZZ" is an invalid parameter, while a lone
    // "Z:" is an incorrect number. With "Z: /a /b" the message names "/b", the first argument too
    // many.
    if (!isDrive(drive))
        return invalidParameter(drive);
    if (arguments.size() == 1)
        return incorrectNumber(drive);
    if (arguments.size() > 2)
        return incorrectNumber(arguments[2]);
    SubstRequest request;
    request.letter = upperAscii(drive[0]);
    request.drive = drive;
    if (isUnmapSwitch(arguments[1])) {
        request.action = SubstRequest::Action::Unmap;
    } else {
        request.action = SubstRequest::Action::Map;
        request.folder = arguments[1];
    }
    return request;
}

std::vector<std::string> listMappings(const std::filesystem::path &drives)
{
    std::vector<std::string> lines;
    for (const DriveLink &link : driveLinks(drives))
        lines.push_back(driveLinkName(link.letter) + "\\: => " + link.target.string());
    return lines;
}

std::string mapDrive(const OpenDrivesFolder &drives, char letter, const std::string &folder)
{
    const std::string name = driveLinkName(letter);
    // A drive that is there is said first, whether its folder is or not.
    if (!isFolder(folder)) {
        struct stat status;
        // Links are not followed, so a dangling link or a plain file of that name also counts as a
        // drive that is there.
        if (fstatat(drives.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            throw Error("Drive already SUBSTed");
        throw Error("Path not found - " + folder);
    }
    // symlink() never replaces: a drive that is there, or a link made meanwhile
    // by someone else, wins.
    std::string target = absolutePathForm(folder);
    // The kernel resolves a relative link text against the folder holding the link, not the
    // working directory, hence the absolute form.
    if (symlinkat(target.c_str(), drives.folder.get(), name.c_str()) != 0) {
        if (errno == EEXIST)
            throw Error("Drive already SUBSTed");
        throw Error(systemFailure("cannot create", drives.path / name));
    }
    return target;
}

void unmapDrive(const OpenDrivesFolder &drives, char letter, const std::string &drive)
{
    const std::string name = driveLinkName(letter);
    struct stat status;
    // The link test comes before couldBeMapping, which reads the entry as a link. All three
    // refusals give the same message.
    if (fstatat(drives.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(status.st_mode) || !couldBeMapping(drives, name))
        throw Error(invalidParameter(drive));
    // Removes the link itself; the folder it leads to is untouched.
    if (unlinkat(drives.folder.get(), name.c_str(), 0) != 0)
        throw Error(systemFailure("cannot remove", drives.path / name));
}

std::vector<std::string> carryOutSubst(const SubstRequest &request, const OpenDrivesFolder &drives,
                                       std::string *made)
{
    switch (request.action) {
    case SubstRequest::Action::List:
        return listMappings(drives.path);
    case SubstRequest::Action::Map: {
        // When mapDrive throws, the caller's string keeps its earlier value.
        std::string target = mapDrive(drives, request.letter, request.folder);
        if (made)
            *made = std::move(target);
        break;
    }
    case SubstRequest::Action::Unmap:
        unmapDrive(drives, request.letter, request.drive);
        break;
    }
    return {};
}

std::vector<std::string> runSubst(const SubstRequest &request, const OpenDrivesFolder &drives)
{
    std::vector<std::string> lines = carryOutSubst(request, drives);
    // A request that failed has thrown before this point, and a listing changes no link, so
    // neither publishes.
    if (request.action != SubstRequest::Action::List)
        publishPlaces(drives.path);
    return lines;
}

} // namespace platform

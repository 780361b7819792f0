#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// The checks a folder of links must pass before Sorvane puts a link in it or
// tells a user where one leads: a folder another user could fill or swap would
// hand that user the user's mappings, or the user theirs.
namespace platform {

// What a folder is held to.
enum class FolderRule {
    // One of Sorvane's own folders, and the runtime folder it makes them in: a
    // real folder (no link), the effective user's, with no access at all for the
    // group or others, as the XDG base directory rules ask of the runtime folder.
    Private,
    // A folder the user named (a drives folder set in the environment): links
    // followed, the effective user's, and writable by nobody else.
    Named,
};

// Why a folder fails its rule; Kind::None when it passes.
struct FolderFault
{
    enum class Kind {
        None,
        Missing,      // nothing there
        Unexaminable, // it cannot be examined (`error` says why)
        Link,         // a symbolic link where a real folder must be
        NotAFolder,   // something other than a folder
        OtherOwner,   // another user's (`owner`)
        OpenToOthers, // the group or others have access it must not give (`mode`)
    };
    Kind kind = Kind::None;
    std::filesystem::path folder;
    uid_t owner = 0;
    mode_t mode = 0;
    int error = 0;

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const FolderFault &) const = default;
};

// A folder and what its checks found.
struct CheckedFolder
{
    std::filesystem::path path;
    FolderFault fault;
};

// The fault of `folder` under `rule`, found by examining it alone (lstat for
// Private, stat for Named); changes nothing and never throws.
FolderFault folderFault(const std::filesystem::path &folder, FolderRule rule);

// The fault of `folder` under `rule` from `status`, what examining it gave
// (lstat for Private, stat for Named, or fstat of the folder held open).
FolderFault folderFaultOf(const struct stat &status, const std::filesystem::path &folder,
                          FolderRule rule);

// The fault in one line of technical English naming the folder, as
// "refusing /run/user/1000/sorvane: it is a symbolic link".
std::string faultText(const FolderFault &fault);

// `mode`'s permission bits as four octal digits, "0755".
std::string modeText(mode_t mode);

// Throws for a fault: NotOwnedError for another user's folder, else
// platform::Error of kind DrivesFolderUnusable with faultText. Returns for none.
void throwFault(const FolderFault &fault);

} // namespace platform

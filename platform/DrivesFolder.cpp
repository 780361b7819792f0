#include "platform/DrivesFolder.h"

#include "platform/Environment.h"
#include "platform/Failure.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

using Kind = FolderFault::Kind;

const char *const NamedVariable = "SORVANE_DRIVES";
const char *const RuntimeVariable = "XDG_RUNTIME_DIR";

fs::path userTempFolder()
{
    return "/tmp/sorvane-" + std::to_string(geteuid());
}

// Where the drives folder lies: the folder named by the environment, or the
// runtime or temporary folder whose "sorvane" folder holds it.
struct Place
{
    fs::path named;   // $SORVANE_DRIVES, else empty
    fs::path runtime; // the runtime folder when it is used, else empty
    fs::path own;     // the "sorvane" folder of the runtime or /tmp, else empty
    FolderFault skipped;

    fs::path drives() const { return named.empty() ? own / "drives" : named; }
};

Place place()
{
    Place found;
    if (const std::string named = environmentValue(NamedVariable); !named.empty()) {
        found.named = named;
        return found;
    }
    if (const fs::path runtime = xdgFolder(RuntimeVariable); !runtime.empty()) {
        const FolderFault fault = folderFault(runtime, FolderRule::Private);
        if (!fault || fault.kind == Kind::OtherOwner) {
            found.runtime = runtime;
            found.own = runtime / "sorvane";
            return found;
        }
        found.skipped = fault;
    }
    found.own = userTempFolder();
    return found;
}

// Makes `folder` with mode 0700 when it is missing, then checks it.
void makePrivate(const fs::path &folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error(systemFailure("cannot create the drives folder", folder),
                    Error::Kind::DrivesFolderUnusable);
    throwFault(folderFault(folder, FolderRule::Private));
}

// The folder named by the environment, with the folders above it when missing.
void makeNamed(const fs::path &folder)
{
    FolderFault fault = folderFault(folder, FolderRule::Named);
    if (fault.kind == Kind::Missing) {
        try {
            createOwnFolders(folder, 0700);
        } catch (const NotOwnedError &) {
            throw;
        } catch (const Error &error) {
            throw Error(error.what(), Error::Kind::DrivesFolderUnusable);
        }
        fault = folderFault(folder, FolderRule::Named);
    }
    throwFault(fault);
}

} // namespace

fs::path drivesFolder()
{
    return place().drives();
}

FolderFault skippedRuntimeFolder()
{
    return place().skipped;
}

CheckedFolder checkedDrivesFolder()
{
    const Place where = place();
    const fs::path drives = where.drives();
    std::vector<std::pair<fs::path, FolderRule>> levels;
    if (!where.named.empty())
        levels = {{drives, FolderRule::Named}};
    else
        levels = {{where.own, FolderRule::Private}, {drives, FolderRule::Private}};
    if (!where.runtime.empty())
        levels.insert(levels.begin(), {where.runtime, FolderRule::Private});
    for (const auto &[folder, rule] : levels) {
        FolderFault fault = folderFault(folder, rule);
        if (fault.kind == Kind::Missing) {
            fault.folder = drives;
            return {drives, fault};
        }
        if (fault)
            return {drives, fault};
    }
    return {drives, {}};
}

fs::path ensurePrivateDrivesFolder(const fs::path &userFolder)
{
    makePrivate(userFolder);
    const fs::path drives = userFolder / "drives";
    makePrivate(drives);
    return drives;
}

namespace {

// ensureDrivesFolder for the drives folder of `where`; returns the rule it is held to.
FolderRule ensure(const Place &where)
{
    if (where.skipped)
        report("not using the runtime folder for the drives: " + faultText(where.skipped));
    if (!where.named.empty()) {
        makeNamed(where.named);
        return FolderRule::Named;
    }
    if (!where.runtime.empty())
        throwFault(folderFault(where.runtime, FolderRule::Private));
    ensurePrivateDrivesFolder(where.own);
    return FolderRule::Private;
}

} // namespace

fs::path ensureDrivesFolder()
{
    const Place where = place();
    ensure(where);
    return where.drives();
}

OpenDrivesFolder openDrivesFolder()
{
    const Place where = place();
    const FolderRule rule = ensure(where);
    const fs::path path = where.drives();
    const int noLink = rule == FolderRule::Private ? O_NOFOLLOW : 0;
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | noLink | O_CLOEXEC));
    if (!folder.valid())
        throw Error(systemFailure("cannot open the drives folder", path),
                    Error::Kind::DrivesFolderUnusable);
    // Checked again where it is held: the checks above went by its path.
    struct stat status;
    if (::fstat(folder.get(), &status) != 0)
        throw Error(systemFailure("cannot examine", path), Error::Kind::DrivesFolderUnusable);
    throwFault(folderFaultOf(status, path, rule));
    return {path, std::move(folder)};
}

} // namespace platform

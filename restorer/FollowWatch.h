#pragma once

#include "platform/Descriptor.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The kernel's events that `sorvboot --follow` sleeps on between its looks at
// the missing folders: no timer and no polling loop.
namespace Follow {

// The deepest folder that exists on the way to `folder` (made absolute),
// following links as the kernel follows them when it looks `folder` up: the
// folder in which the next step of the way is to appear. `folder` itself when
// it exists. Examines only (lstat, readlink); never throws but as
// platform::absolutePathForm does.
std::filesystem::path NearestExistingFolder(const std::filesystem::path &folder);

// What ended a wait.
enum class Wake {
    Change,     // a mount changed, or something appeared in a watched folder
    SessionEnd, // SIGTERM, SIGHUP or SIGINT came, or the session folder went
};

// One process's watch: /proc/self/mountinfo polled for mount changes (the
// kernel marks it POLLPRI and POLLERR at each), an inotify descriptor over the
// folders in which missing folders would appear and over the session folder,
// and a signalfd for the signals that end a session. Made once per process:
// it blocks those signals for the rest of its life, so that one arriving
// between two waits is not lost.
class Watch
{
public:
    // Watches `sessionFolder` (the folder that holds the drives folder) for
    // going away, and for the removal of any of `sessionEntries` in it: a
    // folder in which the follower keeps a file open is not reported gone
    // before that file is closed, so the removal of what it holds (as logind
    // empties the runtime folder at logout) says it first. Throws
    // platform::Error when a descriptor cannot be made or the session folder
    // cannot be watched.
    Watch(const std::filesystem::path &sessionFolder, std::vector<std::string> sessionEntries);

    // Watches exactly `folders` from now on, beside the session folder, each
    // for entries made or moved into it and for going away itself. Returns
    // false when one of them is gone already, so that the caller looks again;
    // a folder that may not be read is reported (platform::report) and left to
    // the mount watch. Throws platform::Error when inotify fails otherwise.
    bool WatchFolders(const std::vector<std::filesystem::path> &folders);

    // Sleeps until something happens. Throws platform::Error when a
    // descriptor fails.
    Wake Wait();

private:
    // Reads what inotify has; true when the session folder went.
    bool readFolderEvents();

    platform::Descriptor signals_;
    platform::Descriptor folders_;
    platform::Descriptor mounts_;
    std::vector<std::string> sessionEntries_;
    int sessionWatch_ = -1;
    std::map<int, std::filesystem::path> watches_;
};

} // namespace Follow

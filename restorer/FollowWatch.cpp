/*
 * Finds the folder in which a missing path would next grow, and sleeps until something changes
 * there, in the mount table or in the session. NearestExistingFolder picks the folders,
 * WatchFolders arms them, and Wait polls three descriptors: signals, inotify and mounts. The
 * caller repeats the first two until WatchFolders returns true, then looks at the disk, then
 * waits. Events that come during that look stay queued, so Wait returns at once instead of missing
 * them. The session folder shares the inotify queue with the others and is told apart by
 * sessionWatch_.
 */
#include "restorer/FollowWatch.h"

#include "platform/AbsolutePath.h"
#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Follow {

namespace {

// What the kernel itself allows on one lookup before it gives up with ELOOP.
constexpr int LinksFollowed = 40;

// An entry made, or moved in, may be the next step of the way; a watched folder
// that goes or moves takes the way with it. An entry removed or moved out of
// the session folder may be what marks the session. One mask for every watch:
// two folders that are one inode share a watch.
constexpr std::uint32_t FolderEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM |
                                       IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The session is over when its folder is removed, moved or its file system unmounted.
constexpr std::uint32_t SessionGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// Puts the parts of `path` ahead of those pending, in their order, so that a link's target is
// walked before what followed the link. The root is dropped, and going back to "/" is left to the
// caller.
void pushFront(std::deque<std::filesystem::path> &pending, const std::filesystem::path &path)
{
    std::vector<std::filesystem::path> parts;
    for (const std::filesystem::path &part : path.relative_path())
        if (!part.empty())
            parts.push_back(part);
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

sigset_t sessionSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGINT);
    return signals;
}

platform::Descriptor signalDescriptor()
{
    const sigset_t signals = sessionSignals();
    // Unblocked, these signals would take their default action and end the process instead of
    // arriving through the descriptor.
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        throw platform::Error(platform::systemFailure("cannot block the signals for", "signalfd"));
    platform::Descriptor fd(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!fd.valid())
        throw platform::Error(platform::systemFailure("cannot make", "signalfd"));
    return fd;
}

platform::Descriptor checked(int fd, const char *what, const std::filesystem::path &name)
{
    if (fd < 0)
        throw platform::Error(platform::systemFailure(what, name));
    return platform::Descriptor(fd);
}

} // namespace

// Walks the path one part at a time, following links itself, and stops at the last folder reached.
// For /mnt/disk/music with only /mnt there, that is /mnt. If /mnt/disk is a link to /media/d and
// only /media exists, it is /media, because that is where the missing step would be made.
std::filesystem::path NearestExistingFolder(const std::filesystem::path &folder)
{
    std::deque<std::filesystem::path> pending;
    pushFront(pending, platform::absolutePathForm(folder.string()));
    std::filesystem::path reached = "/";
    int links = 0;
    while (!pending.empty()) {
        const std::filesystem::path part = pending.front();
        pending.pop_front();
        if (part == ".")
            continue;
        // Links are resolved before this point, so the parent is the real one; the parent of "/"
        // is "/" itself.
        if (part == "..") {
            reached = reached.parent_path();
            continue;
        }
        const std::filesystem::path next = reached / part;
        struct stat entry;
        if (::lstat(next.c_str(), &entry) != 0)
            return reached;
        if (S_ISLNK(entry.st_mode)) {
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(next, error);
            // The 41st link ends the walk, so links that lead to each other cannot keep it going.
            if (error || ++links > LinksFollowed)
                return reached;
            // A relative target goes on from the folder that holds the link, which `reached` still
            // is.
            if (target.is_absolute())
                reached = "/";
            pushFront(pending, target);
            continue;
        }
        // Something that is not a folder stands in the way: what takes its place
        // is made in the folder reached so far.
        if (!S_ISDIR(entry.st_mode))
            return reached;
        reached = next;
    }
    return reached;
}

Watch::Watch(const std::filesystem::path &sessionFolder, std::vector<std::string> sessionEntries)
    : signals_(signalDescriptor()),
      folders_(checked(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK), "cannot make", "inotify")),
      mounts_(checked(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC), "cannot open",
                      "/proc/self/mountinfo")),
      sessionEntries_(std::move(sessionEntries))
{
    sessionWatch_ = ::inotify_add_watch(folders_.get(), sessionFolder.c_str(), FolderEvents);
    if (sessionWatch_ < 0)
        throw platform::Error(platform::systemFailure("cannot watch", sessionFolder));
}

bool Watch::WatchFolders(const std::vector<std::filesystem::path> &folders)
{
    // Starting with the session's watch keeps it out of the removal below, even when its folder
    // was also listed in an earlier call and is no longer.
    std::set<int> wanted{sessionWatch_};
    bool armed = true;
    for (const std::filesystem::path &folder : folders) {
        // Adding a folder that is already watched returns its existing number, so a folder listed
        // again keeps its watch without a gap.
        const int watch = ::inotify_add_watch(folders_.get(), folder.c_str(), FolderEvents);
        if (watch >= 0) {
            wanted.insert(watch);
            watches_[watch] = folder;
        } else if (errno == ENOENT || errno == ENOTDIR) {
            // The folder went after it was found, so the way must be walked again; returning false
            // tells the caller to do that.
            armed = false;
        } else if (errno == EACCES) {
            // Still counts as armed: trying again would fail the same way and keep the caller
            // looping.
            platform::report(platform::systemFailure("cannot watch", folder) +
                             "; only a mount there is seen");
        } else {
            throw platform::Error(platform::systemFailure("cannot watch", folder));
        }
    }
    // Removing a watch queues an IN_IGNORED event of its own, so the next Wait may report a change
    // for that alone, which costs one extra look.
    for (auto watch = watches_.begin(); watch != watches_.end();) {
        if (wanted.count(watch->first)) {
            ++watch;
            continue;
        }
        ::inotify_rm_watch(folders_.get(), watch->first);
        watch = watches_.erase(watch);
    }
    return armed;
}

bool Watch::readFolderEvents()
{
    // The events are read in place, hence the alignment; the size leaves room for many events,
    // each with a name.
    alignas(inotify_event) char buffer[16 * 1024];
    bool sessionGone = false;
    for (;;) {
        const ssize_t length = ::read(folders_.get(), buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            // The queue is empty. Draining it fully keeps the next poll from waking for events
            // already handled.
            if (errno == EAGAIN)
                return sessionGone;
            throw platform::Error(platform::systemFailure("cannot read", "inotify"));
        }
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A name is there only when len is not zero. It is padded with null bytes that len
            // counts, so the string ends at the first one while the step to the next event uses
            // len.
            const bool entryGone = (event->mask & (IN_DELETE | IN_MOVED_FROM)) && event->len > 0 &&
                                   std::find(sessionEntries_.begin(), sessionEntries_.end(),
                                             std::string(event->name)) != sessionEntries_.end();
            // Names count only in the session folder: an entry of the same name going from another
            // watched folder ends nothing. An overflowed queue arrives with watch -1, matches
            // neither branch, and still makes Wait report a change.
            if (event->wd == sessionWatch_ && ((event->mask & SessionGone) || entryGone))
                sessionGone = true;
            else if (event->mask & IN_IGNORED)
                watches_.erase(event->wd);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

Wake Watch::Wait()
{
    for (;;) {
        // The mount table signals a change as an exceptional condition, not as readable data,
        // hence POLLPRI. It is never read, since poll itself notes the change as seen.
        pollfd descriptors[] = {
            {signals_.get(), POLLIN, 0},
            {folders_.get(), POLLIN, 0},
            {mounts_.get(), POLLPRI, 0},
        };
        if (::poll(descriptors, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw platform::Error(platform::systemFailure("cannot wait on", "inotify"));
        }
        for (const pollfd &descriptor : descriptors) {
            // An invalid descriptor makes poll return at once each time, so going on would spin.
            if (descriptor.revents & POLLNVAL)
                throw platform::Error("a descriptor of the follower's watch went away");
        }
        // The signal is left unread, so a further Wait would end the same way. The session's end
        // is tested before changes and wins when both come together.
        if (descriptors[0].revents & POLLIN)
            return Wake::SessionEnd;
        const bool folderEvent = (descriptors[1].revents & POLLIN) != 0;
        if (folderEvent && readFolderEvents())
            return Wake::SessionEnd;
        if (folderEvent || (descriptors[2].revents & (POLLPRI | POLLERR)))
            return Wake::Change;
    }
}

} // namespace Follow

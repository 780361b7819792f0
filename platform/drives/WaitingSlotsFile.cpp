#include "platform/DrivesFolder.h"
#include "platform/Failure.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/ProcessDescriptor.h"
#include "platform/Report.h"
#include "platform/drives/WaitingSlots.h"
#include "platform/profile/FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Ten short lines; anything much larger is not one of ours.
constexpr std::size_t LargestWaitingFile = 64 * 1024;

// The folder's lock, as the login report beside it takes. The file describes
// this login only: whole is enough, a flush would wait on the disk for nothing.
const detail::ReplaceRules WaitingRules{
    detail::WriterLock::Folder, MissingFile::Create, {}, detail::Durability::WholeOnly};

// The follower's lock is a write lock on the whole lock file, of its open file
// (F_OFD_*), which goes with that open file whatever ends the process. A
// reader asks about it without taking anything: had it taken a lock of its
// own to see whether one can be had, a follower starting at that moment would
// find the file locked and leave, taking the reader for a follower.
struct flock wholeFile(short type)
{
    struct flock range
    {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
}

// Takes the lock without waiting; false when another open of the file holds it.
bool tryFollowerLock(const Descriptor &file, const std::filesystem::path &path)
{
    struct flock range = wholeFile(F_WRLCK);
    while (::fcntl(file.get(), F_OFD_SETLK, &range) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return false;
        if (errno != EINTR)
            throw Error(systemFailure("cannot lock", path));
    }
    return true;
}

// Whether an open of the file holds the follower's lock.
bool followerLockHeld(const Descriptor &file, const std::filesystem::path &path)
{
    struct flock range = wholeFile(F_RDLCK);
    if (::fcntl(file.get(), F_OFD_GETLK, &range) != 0)
        throw Error(systemFailure("cannot examine the lock of", path));
    return range.l_type != F_UNLCK;
}

} // namespace

std::filesystem::path waitingSlotsPath()
{
    return drivesFolder().parent_path() / "waiting";
}

std::filesystem::path followerLockPath()
{
    return drivesFolder().parent_path() / "follow.lock";
}

std::optional<FollowerLock> takeFollowerLock()
{
    ensureDrivesFolder();
    const std::filesystem::path path = followerLockPath();
    requireOwnEntry(path);
    Descriptor lock(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.valid())
        throw Error(systemFailure("cannot open the lock file", path));
    if (!tryFollowerLock(lock, path))
        return std::nullopt;
    return FollowerLock(std::move(lock));
}

FollowerLock::~FollowerLock()
{
    if (!lock_.valid())
        return;
    try {
        keepWaiting({});
    } catch (const Error &error) {
        report(error.what());
    }
}

void FollowerLock::keepWaiting(const std::vector<WaitingSlot> &waiting) const
{
    const std::filesystem::path path = waitingSlotsPath();
    if (waiting.empty()) {
        std::error_code error;
        if (!std::filesystem::remove(path, error) && error)
            throw Error(failureMessage("cannot remove", path, error.message()));
        return;
    }
    const std::string text = formatWaitingSlots({::getpid(), waiting});
    detail::replaceFile(path, WaitingRules, [&](const detail::FileContent &) { return text; });
}

Waiting readWaitingSlots()
{
    const std::filesystem::path lockPath = followerLockPath();
    const Descriptor lock(::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock.valid()) {
        if (errno == ENOENT)
            return {};
        throw Error(systemFailure("cannot open the lock file", lockPath));
    }
    if (!followerLockHeld(lock, lockPath))
        return {};
    const std::filesystem::path path = waitingSlotsPath();
    const detail::FileContent content = detail::readContent(path, LargestWaitingFile);
    if (!content.mode)
        return {};
    std::optional<WaitingList> list = parseWaitingSlots(content.text);
    if (!list)
        throw Error("not a list of waiting slots: " + path.string());
    // The lock may be a follower's that has not written its file yet, the file
    // one that a killed follower left.
    Descriptor follower(openProcessDescriptor(list->follower));
    if (!follower.valid() && errno == ESRCH)
        return {};
    return {std::move(list->entries), std::move(follower)};
}

Waiting waitingSlotsShown()
{
    try {
        return readWaitingSlots();
    } catch (const Error &error) {
        report(std::string("cannot tell what sorvboot --follow waits for: ") + error.what());
        return {};
    }
}

} // namespace platform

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
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// Ten short lines; anything much larger is not one of ours.
constexpr std::size_t LargestWaitingFile = 64 * 1024;

// The folder's lock, as the login report beside it takes. The file describes
// this login only: whole is enough, a flush would wait on the disk for nothing.
const detail::ReplaceRules WaitingRules{
    detail::WriterLock::Folder, MissingFile::Create, {}, detail::Durability::WholeOnly};

// Tries the lock without waiting; false when another open of the file holds it.
bool tryLock(const Descriptor &file, int operation, const std::filesystem::path &path)
{
    while (::flock(file.get(), operation | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw Error(systemFailure("cannot lock", path));
    }
    return true;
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
    if (!tryLock(lock, LOCK_EX, path))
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
    // A lock that can be had has no follower behind it.
    if (tryLock(lock, LOCK_SH, lockPath))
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

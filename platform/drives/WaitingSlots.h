#pragma once

#include "platform/Descriptor.h"
#include "platform/drives/SlotState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// What `sorvboot --follow` waits for: the set slots the restore skipped because
// their folders were not there, which it maps as soon as they appear. While it
// runs it keeps them in a small file beside the drives folder and holds a lock
// beside it, so that `sorvboot --status` and the main window can tell a waiting
// slot from a missing one, and a file left by a follower that was killed is
// never taken for one that still waits.
namespace platform {

struct WaitingSlot
{
    int slot = 0;
    std::string letter;  // as stored
    std::string folder;  // as stored
    std::string awaited; // the folder whose appearance is awaited
    std::string volume;  // the volume kept for the slot ("UUID=..."), whose
                         // mount elsewhere also brings the folder; may be empty
    bool operator==(const WaitingSlot &) const = default;
};

// What a follower's file holds: the process of the follower that wrote it,
// and the slots it waits for.
struct WaitingList
{
    pid_t follower = 0;
    std::vector<WaitingSlot> entries;
    bool operator==(const WaitingList &) const = default;
};

// The file's text: a version line, a line naming the follower's process,
// "follower<TAB>pid", then one line per slot,
// "slot<TAB>letter<TAB>folder<TAB>awaited<TAB>volume". A slot whose values hold a tab or a
// line end is not written: it could not be read back as itself, so it is not
// shown as waiting.
std::string formatWaitingSlots(const WaitingList &list);

// The list in `text` as formatWaitingSlots writes it; nullopt when `text` is
// not such a file (another version, a line out of shape, a pid that is not a
// positive number, a slot number out of 0 to 9 or out of order). Pure.
std::optional<WaitingList> parseWaitingSlots(std::string_view text);

// "waiting" and "follow.lock" beside drivesFolder().
std::filesystem::path waitingSlotsPath();
std::filesystem::path followerLockPath();

// The lock of the one follower of a session, held while it lives, and the
// waiting file kept under it, which goes with it: however the follower leaves
// the scope of its lock (the end of its wait, a signal it handles, an error),
// the file is removed before the lock is released. A failing removal is
// reported (platform::report).
class FollowerLock
{
public:
    explicit FollowerLock(Descriptor lock) : lock_(std::move(lock)) {}
    FollowerLock(FollowerLock &&) = default;
    ~FollowerLock();

    // Replaces the waiting file whole with `waiting` and this process as their
    // follower, or removes it when there are none. Throws platform::Error when
    // a step fails.
    void keepWaiting(const std::vector<WaitingSlot> &waiting) const;

private:
    Descriptor lock_;
};

// Takes the follower's lock, making the drives folder and the lock file when
// missing (the lock file the user's, mode 0600); nullopt when another process
// holds it. Throws NotOwnedError when the lock file is another user's, and
// platform::Error when it cannot be made, opened or locked.
std::optional<FollowerLock> takeFollowerLock();

// `status`, judged for slot `slot` holding `letter` and `folder` as stored now,
// made Waiting when it is Missing and `waiting` holds the slot with the same
// values: a slot changed since the follower began is not what it waits for.
SlotStatus withWaiting(SlotStatus status, int slot, std::string_view letter,
                       std::string_view folder, const std::vector<WaitingSlot> &waiting);

// The slots a live follower waits for, and that follower's end.
struct Waiting
{
    std::vector<WaitingSlot> entries;
    // Polls readable once the follower has ended (openProcessDescriptor), so
    // that a window showing the slots can show them again; not valid when no
    // follower waits, or when its end cannot be watched.
    Descriptor follower{-1};
};

// What a live follower waits for: none when no follower holds the lock, or the
// process that wrote the file is gone (whatever a killed one left is not
// read), or when it waits for nothing. Throws platform::Error when a follower
// holds the lock but its file cannot be read or is not such a file.
Waiting readWaitingSlots();

// readWaitingSlots for the status lines and the main window's tooltips: none
// when it cannot be told, whose reason goes to platform::report. Never throws.
Waiting waitingSlotsShown();

} // namespace platform

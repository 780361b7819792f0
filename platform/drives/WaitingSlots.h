#pragma once

#include "platform/Descriptor.h"
#include "platform/drives/SlotState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// The file's text: a version line, then one line per slot,
// "slot<TAB>letter<TAB>folder<TAB>awaited<TAB>volume". A slot whose values hold a tab or a
// line end is not written: it could not be read back as itself, so it is not
// shown as waiting.
std::string formatWaitingSlots(const std::vector<WaitingSlot> &slots);

// The slots in `text` as formatWaitingSlots writes them; nullopt when `text` is
// not such a file (another version, a line out of shape, a slot number out of
// 0 to 9 or out of order). Pure.
std::optional<std::vector<WaitingSlot>> parseWaitingSlots(std::string_view text);

// "waiting" and "follow.lock" beside drivesFolder().
std::filesystem::path waitingSlotsPath();
std::filesystem::path followerLockPath();

// The lock of the one follower of a session, held while it lives.
class FollowerLock
{
public:
    explicit FollowerLock(Descriptor lock) : lock_(std::move(lock)) {}

private:
    Descriptor lock_;
};

// Takes the follower's lock, making the drives folder and the lock file when
// missing (the lock file the user's, mode 0600); nullopt when another process
// holds it. Throws NotOwnedError when the lock file is another user's, and
// platform::Error when it cannot be made, opened or locked.
std::optional<FollowerLock> takeFollowerLock();

// Replaces the waiting file whole with `slots`, or removes it when there are
// none. Throws platform::Error when a step fails.
void writeWaitingSlots(const std::vector<WaitingSlot> &slots);

// `status`, judged for slot `slot` holding `letter` and `folder` as stored now,
// made Waiting when it is Missing and `waiting` holds the slot with the same
// values: a slot changed since the follower began is not what it waits for.
SlotStatus withWaiting(SlotStatus status, int slot, std::string_view letter,
                       std::string_view folder, const std::vector<WaitingSlot> &waiting);

// The slots a live follower waits for: none when no follower holds the lock
// (whatever a killed one left is not read), or when it waits for nothing.
// Throws platform::Error when a follower holds the lock but its file cannot be
// read or is not such a file.
std::vector<WaitingSlot> readWaitingSlots();

// readWaitingSlots for the status lines and the main window's tooltips: none
// when it cannot be told, whose reason goes to platform::report. Never throws.
std::vector<WaitingSlot> waitingSlotsShown();

} // namespace platform

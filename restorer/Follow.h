#pragma once

#include "platform/drives/LoginReport.h"
#include "platform/drives/WaitingSlots.h"

#include <vector>

// `sorvboot --follow`: after the restore, the slots it skipped because their
// folders were not there (a disk plugged in later, a share or an encrypted
// volume mounted after login) are mapped as soon as their folders appear.
namespace Follow {

// The set slots of `restored` that the restore skipped because their folder
// was missing, slot 0 first, each awaiting its folder made absolute.
std::vector<platform::WaitingSlot> SkippedForMissingFolders(const platform::LoginReport &restored);

// Stays while a slot of `waiting` (from the restore that wrote `restored`)
// waits for its folder, sleeping on mount changes and on the nearest existing
// folder on the way to each missing one, and maps each slot when its folder
// appears, in slot order, as the restore maps it, from the store as it is
// then: a slot changed or cleared since is no longer awaited. A letter that
// something else holds by then is left alone, and the slot reported refused.
// After each look that mapped a slot, publishes the places and Wine letters
// once and updates the slot's line in the login report. Keeps the waiting
// slots in the waiting file under the follower's lock while it stays, and
// removes the file whenever it ends: when nothing waits any more, at SIGTERM,
// SIGHUP or SIGINT, when the folder that holds the drives folder goes (the
// session's end), and when it throws. Returns at once when nothing waits, and
// when another follower of this session is waiting already (which is
// reported). Throws platform::Error when it cannot watch, or a mapping command
// cannot be started.
void FollowMissingFolders(std::vector<platform::WaitingSlot> waiting,
                          const platform::LoginReport &restored);

} // namespace Follow

#include "restorer/Follow.h"

#include "platform/AbsolutePath.h"
#include "platform/DrivesFolder.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/drives/Subst.h"
#include "platform/places/Places.h"
#include "restorer/FollowWatch.h"
#include "restorer/Form1.h"
#include "store/Module1.h"
#include "store/SlotStateText.h"
#include "store/SlotVolumes.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace Follow {

namespace {

using platform::LoginResult;
using platform::LoginSlot;
using platform::WaitingSlot;

bool isFolder(const std::string &path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool letterHeld(char letter)
{
    struct stat entry;
    return ::lstat((platform::drivesFolder() / platform::driveLinkName(letter)).c_str(), &entry) ==
           0;
}

// What became of a slot whose folder appeared as `found`.
LoginSlot settle(const WaitingSlot &slot, const platform::SlotFolder &found)
{
    const auto statusNow = [&] {
        return platform::slotStatus(slot.letter, found.folder, platform::checkedDrivesFolder());
    };
    LoginSlot result{LoginResult::Refused, slot.letter, slot.folder, {}, {}};
    // A link there now may be the user's own mapping made by hand meanwhile, or
    // another program's: either way the letter is not ours to take.
    if (letterHeld(slot.letter[0])) {
        const platform::SlotStatus now = statusNow();
        result.reason = Module1::FollowTakenReason(now, slot.letter, slot.folder);
        result.after = now.state;
        return result;
    }
    const Form1::SlotOutcome outcome = Form1::RestoreSlot(std::int16_t(slot.slot));
    const platform::SlotStatus after = statusNow();
    result.after = after.state;
    switch (outcome.kind) {
    case Form1::SlotOutcome::Kind::Mapped:
        result.result = LoginResult::Mapped;
        result.reason = Module1::FollowMappedReason(
            platform::loginReportTime(),
            found.foundOnVolume() ? Module1::FoundOnVolumeReason(slot.folder, found)
                                  : Module1::SlotStateReason(after, slot.letter, slot.folder));
        break;
    case Form1::SlotOutcome::Kind::Refused:
        result.reason = outcome.reason;
        break;
    case Form1::SlotOutcome::Kind::Started:
        result.result = LoginResult::Started;
        result.reason = std::string(Module1::LoginStartedReason);
        break;
    case Form1::SlotOutcome::Kind::Unset:
        result.result = LoginResult::Unset;
        break;
    }
    return result;
}

// The report as it is now, with the lines of `settled` put in: a restore run
// by hand meanwhile keeps its lines for the other slots.
void updateReport(const platform::LoginReport &restored,
                  const std::vector<std::pair<int, LoginSlot>> &settled)
{
    try {
        platform::updateLoginReport([&](std::optional<platform::LoginReport> current) {
            platform::LoginReport report =
                current && current->results.size() == restored.results.size() ? std::move(*current)
                                                                              : restored;
            for (const auto &[slot, line] : settled)
                report.results[std::size_t(slot)] = line;
            return report;
        });
    } catch (const platform::Error &error) {
        platform::report(error.what());
    }
}

void keepWaitingFile(const platform::FollowerLock &lock, const std::vector<WaitingSlot> &waiting)
{
    try {
        lock.keepWaiting(waiting);
    } catch (const platform::Error &error) {
        platform::report(error.what());
    }
}

// Drops from `waiting` the slots changed in the manager since the restore, as
// the store of the pass reads now: what they waited for is gone, and the
// manager maps what it writes itself. True when one was dropped.
bool dropChanged(std::vector<WaitingSlot> &waiting)
{
    using namespace Module1;
    const auto changed = [](const WaitingSlot &slot) {
        const std::string key = SlotKey(std::int16_t(slot.slot));
        return GetIniValue(DriveSection, key) != slot.letter ||
               GetIniValue(FolderSection, key) != slot.folder;
    };
    return std::erase_if(waiting, changed) > 0;
}

// The stored folder of `slot`, or the same folder on its volume mounted
// elsewhere, as the restore finds it, when it is a folder now.
std::optional<platform::SlotFolder> appeared(const WaitingSlot &slot)
{
    platform::SlotFolder found = Module1::ResolveSlotFolder(std::int16_t(slot.slot), slot.folder);
    if (!isFolder(found.folder))
        return std::nullopt;
    return found;
}

// One look at every waiting slot, slot 0 first, from the store as it is now.
// Removes from `waiting` the slots settled or no longer awaited; true when
// `waiting` changed.
bool look(std::vector<WaitingSlot> &waiting, const platform::LoginReport &restored)
{
    std::vector<int> seen;
    bool changed = false;
    {
        const Module1::StoreSnapshot store;
        changed = dropChanged(waiting);
        for (const WaitingSlot &slot : waiting)
            if (appeared(slot))
                seen.push_back(slot.slot);
    }
    if (seen.empty())
        return changed;
    // The store is read again once the folders are seen: a slot the user
    // changed before its old folder appeared reads changed then, and is never
    // mapped from the values it had. A folder that appears after this read is
    // left to the next look, which its appearance wakes.
    const Module1::StoreSnapshot store;
    changed = dropChanged(waiting) || changed;
    std::vector<std::pair<int, LoginSlot>> settled;
    bool mapped = false;
    for (auto slot = waiting.begin(); slot != waiting.end();) {
        const std::optional<platform::SlotFolder> found =
            std::find(seen.begin(), seen.end(), slot->slot) != seen.end() ? appeared(*slot)
                                                                          : std::nullopt;
        if (!found) {
            ++slot;
            continue;
        }
        const LoginSlot line = settle(*slot, *found);
        mapped = mapped || line.result == LoginResult::Mapped;
        settled.emplace_back(slot->slot, line);
        slot = waiting.erase(slot);
        changed = true;
    }
    if (mapped)
        platform::publishPlaces(platform::drivesFolder());
    if (!settled.empty())
        updateReport(restored, settled);
    return changed;
}

std::vector<std::filesystem::path> nearestFolders(const std::vector<WaitingSlot> &waiting)
{
    std::vector<std::filesystem::path> folders;
    for (const WaitingSlot &slot : waiting)
        folders.push_back(NearestExistingFolder(slot.awaited));
    return folders;
}

} // namespace

std::vector<WaitingSlot> SkippedForMissingFolders(const platform::LoginReport &restored)
{
    std::vector<WaitingSlot> waiting;
    for (std::size_t slot = 0; slot < restored.results.size(); ++slot) {
        const LoginSlot &line = restored.results[slot];
        if (line.result != LoginResult::Skipped || line.after != platform::SlotState::Missing ||
            line.folder.empty())
            continue;
        waiting.push_back({int(slot), line.letter, line.folder,
                           platform::absolutePathForm(line.folder),
                           Module1::GetSlotVolume(std::int16_t(slot)).volume});
    }
    return waiting;
}

void FollowMissingFolders(std::vector<WaitingSlot> waiting, const platform::LoginReport &restored)
{
    if (waiting.empty())
        return;
    const std::optional<platform::FollowerLock> lock = platform::takeFollowerLock();
    if (!lock) {
        platform::report("another sorvboot --follow of this session waits already");
        return;
    }
    const std::filesystem::path drives = platform::drivesFolder();
    Watch watch(drives.parent_path(),
                {drives.filename().string(), platform::followerLockPath().filename().string()});
    // From here on the file goes with the lock on every way out, a throw
    // included.
    keepWaitingFile(*lock, waiting);
    for (;;) {
        // Watched first and looked at after, so that nothing appearing in
        // between goes unseen.
        while (!watch.WatchFolders(nearestFolders(waiting))) {
        }
        if (look(waiting, restored))
            keepWaitingFile(*lock, waiting);
        if (waiting.empty() || watch.Wait() == Wake::SessionEnd)
            return;
    }
}

} // namespace Follow

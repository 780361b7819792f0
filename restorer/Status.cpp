/*
 * Prints two tab-separated reports for the restorer: how each slot stands now, and what the last
 * restore recorded. The first gathers the store, the drives folder, the Wine prefixes and the
 * waiting slots once, then judges each slot against them; the second only formats a saved report.
 * Both leave flushing `out` to the caller, who combines the result with the returned exit status.
 */
#include "restorer/Status.h"

#include "platform/Ascii.h"
#include "platform/DrivesFolder.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/drives/LoginReport.h"
#include "platform/drives/SlotState.h"
#include "platform/drives/WaitingSlots.h"
#include "platform/wine/FlatpakAccess.h"
#include "platform/wine/PrefixDiscovery.h"
#include "platform/wine/WineLetters.h"
#include "store/Module1.h"
#include "store/SlotStateText.h"
#include "store/SlotVolumes.h"

#include <algorithm>
#include <string>

namespace Status {

namespace {

// One more field per prefix, "<state>:<prefix>": whether the letter is there,
// held by an entry of the prefix's own, missing, or the prefix skipped.
std::string prefixFields(const std::vector<platform::wine::PrefixLetter> &states)
{
    std::string fields;
    for (const auto &entry : states) {
        // A prefix without a state is one that was skipped. The tab stays outside controlsShown,
        // which would replace it; a tab inside the prefix's path is replaced, so it cannot start a
        // field of its own.
        const std::string word =
            entry.state ? std::string(platform::wine::letterStateName(*entry.state)) : "skipped";
        fields += '\t' + platform::controlsShown(word + ":" + entry.prefix.string());
    }
    return fields;
}

} // namespace

int PrintSlotStates(std::FILE *out)
{
    using namespace Module1;
    // Not named again, but it must last until the loop ends, so that the GetIniValue calls for all
    // slots rest on one reading of the store.
    const StoreSnapshot store;
    const platform::CheckedFolder drives = platform::checkedDrivesFolder();
    if (const platform::FolderFault skipped = platform::skippedRuntimeFolder())
        platform::report("not using the runtime folder for the drives: " +
                         platform::faultText(skipped));
    const std::vector<platform::wine::PrefixLetters> prefixes =
        platform::wine::readPrefixLetters(platform::wine::configuredPrefixes(), drives.path);
    const std::vector<platform::WaitingSlot> waiting = platform::waitingSlotsShown().entries;
    const platform::wine::FlatpakSandboxes sandboxes(prefixes);
    // Goes from 0 to 1 and never back: one bad slot decides the result, whatever the slots after
    // it show.
    int exitStatus = 0;
    for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
        const std::string key = SlotKey(slot);
        const std::string letter = GetIniValue(DriveSection, key);
        const std::string folder = GetIniValue(FolderSection, key);
        // Judged by the folder a restore maps, as the tooltips are.
        const platform::SlotFolder found =
            letter.empty() ? platform::SlotFolder{folder, {}} : ResolveSlotFolder(slot, folder);
        // The state is judged by the folder that was found, while withWaiting is given the folder
        // as stored.
        const platform::SlotStatus status = platform::withWaiting(
            platform::slotStatus(letter, found.folder, drives), slot, letter, folder, waiting);
        const auto states = platform::wine::slotLetterStates(prefixes, letter);
        // True for a transient slot as well as a live one, which is why neither fails the exit
        // status by its state alone.
        const bool live = platform::isLive(status.state);
        const auto unreached = live ? sandboxes.unreached(states, status.linkTarget)
                                    : std::vector<platform::wine::UnreachedFlatpak>();
        // A live letter that a prefix's own entry holds, or that leads where a
        // Flatpak's sandbox may not read, does not reach the Windows programs
        // there: the slot is not what its user asked for.
        if ((status.state != platform::SlotState::Unset && !live) ||
            (live && !platform::wine::holdingPrefixes(states).empty()) ||
            std::any_of(unreached.begin(), unreached.end(),
                        [](const auto &flatpak) { return flatpak.mayNotRead(); }))
            exitStatus = 1;
        // The folder column below keeps the stored path, so a folder found on a volume is
        // explained here, in place of the state's own reason.
        std::string reason = found.foundOnVolume() ? FoundOnVolumeText(folder, found)
                                                   : SlotStateReason(status, letter, folder);
        // Adds a note for each unreached Flatpak, even one whose mayNotRead() is false and which
        // left the exit status alone.
        for (const auto &flatpak : unreached)
            reason += "。" + FlatpakUnreachedText(flatpak.app, status.linkTarget, flatpak.problem);
        // An empty reason still keeps its place: a slot with two prefixes gives seven fields, the
        // five fixed ones and then one per prefix.
        const std::string line =
            std::to_string(slot) + '\t' + std::string(platform::stateWord(status.state)) + '\t' +
            platform::controlsShown(letter) + '\t' + platform::controlsShown(folder) + '\t' +
            platform::controlsShown(reason) + prefixFields(states) + '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return exitStatus;
}

int PrintLastRestore(std::FILE *out, std::FILE *errors)
{
    std::optional<platform::LoginReport> report;
    try {
        report = platform::readLoginReport();
    } catch (const platform::Error &error) {
        std::fprintf(errors, "sorvboot: %s\n", error.what());
        return 1;
    }
    // No report is a different case from an unreadable one, caught above. Both return 1 and leave
    // `out` untouched; only the message tells them apart.
    if (!report) {
        std::fprintf(
            errors, "sorvboot: このセッションではまだ復元が実行されていません（%s がありません）\n",
            platform::loginReportPath().c_str());
        return 1;
    }
    const std::string lines =
        "# " + report->time + '\n' + platform::formatLoginSlots(report->results);
    std::fwrite(lines.data(), 1, lines.size(), out);
    return 0;
}

} // namespace Status

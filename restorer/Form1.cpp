#include "restorer/Form1.h"

#include "platform/DrivesFolder.h"
#include "platform/OwnFolders.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/drives/LoginReport.h"
#include "platform/drives/SlotState.h"
#include "platform/drives/SubstProgram.h"
#include "platform/drives/TransientFolders.h"
#include "platform/places/Places.h"
#include "platform/programs/ProgramStart.h"
#include "store/Module1.h"
#include "store/SlotStateText.h"
#include "store/SlotVolumes.h"

#include <optional>

namespace Form1 {

namespace {

// The mapping of `letter` to `folder`, as RestoreSlot makes it; a SUBST run
// here is one command of `pass`.
SlotOutcome restoreFolder(const std::string &letter, const std::string &folder,
                          platform::SubstPass &pass)
{
    if (letter.empty())
        return {};
    std::optional<SlotOutcome> here;
    platform::startOrRunHere(Module1::MapCommandLine(letter, folder), platform::WindowStyle::Hidden,
                             [&](const platform::ResolvedProgram &program) {
                                 const auto arguments =
                                     platform::interpretedSubstArguments(program);
                                 if (!arguments)
                                     return false;
                                 const std::optional<std::string> refusal = pass.run(*arguments);
                                 here = refusal ? SlotOutcome{SlotOutcome::Kind::Refused, *refusal}
                                                : SlotOutcome{SlotOutcome::Kind::Mapped, {}};
                                 return true;
                             });
    return here.value_or(SlotOutcome{SlotOutcome::Kind::Started, {}});
}

// The folder a set slot maps; an unset slot has nothing to find.
platform::SlotFolder slotFolder(std::int16_t slot, const std::string &letter,
                                const std::string &folder)
{
    return letter.empty() ? platform::SlotFolder{folder, {}}
                          : Module1::ResolveSlotFolder(slot, folder);
}

} // namespace

SlotOutcome RestoreSlot(std::int16_t slot)
{
    using namespace Module1;
    const std::string key = SlotKey(slot);
    const std::string letter = GetIniValue(DriveSection, key);
    platform::SubstPass pass;
    return restoreFolder(letter, slotFolder(slot, letter, GetIniValue(FolderSection, key)).folder,
                         pass);
}

namespace {

using platform::LoginResult;
using platform::LoginSlot;

// What the report says of a slot whose restore came to `outcome`, judged with
// the slot's status after it; `found` is the folder it mapped.
LoginSlot reportedSlot(const SlotOutcome &outcome, std::string letter, std::string folder,
                       const platform::SlotFolder &found, const platform::SlotStatus &after)
{
    LoginSlot slot{LoginResult::Unset, std::move(letter), std::move(folder), {}, after.state};
    switch (outcome.kind) {
    case SlotOutcome::Kind::Unset:
        break;
    case SlotOutcome::Kind::Mapped:
        slot.result = LoginResult::Mapped;
        slot.reason = found.foundOnVolume()
                          ? Module1::FoundOnVolumeReason(slot.folder, found)
                          : Module1::SlotStateReason(after, slot.letter, slot.folder);
        break;
    case SlotOutcome::Kind::Refused:
        // A folder that is not there, or a drive made already, leaves nothing to
        // do; SUBST's own words say less than the state does. A refused SUBST
        // changed nothing: the state after it is the one it met.
        if (after.state == platform::SlotState::Missing || platform::isLive(after.state)) {
            slot.result = LoginResult::Skipped;
            slot.reason = Module1::SlotStateReason(after, slot.letter, slot.folder);
        } else {
            slot.result = LoginResult::Refused;
            slot.reason = outcome.reason;
        }
        break;
    case SlotOutcome::Kind::Started:
        slot.result = LoginResult::Started;
        slot.reason = std::string(Module1::LoginStartedReason);
        break;
    }
    return slot;
}

// The report is what a user reads about this login; failing to write it takes
// nothing from the restore itself. It goes beside the drives folder that `pass`
// holds once a mapping has opened it, made and checked then.
platform::LoginReport writeReport(platform::LoginReport report, const platform::SubstPass &pass)
{
    report.time = platform::loginReportTime();
    try {
        if (const platform::OpenDrivesFolder *drives = pass.drives())
            platform::writeLoginReport(report, *drives);
        else
            platform::writeLoginReport(report);
    } catch (const platform::Error &error) {
        platform::report(error.what());
    }
    return report;
}

} // namespace

platform::LoginReport Form_Load()
{
    using namespace Module1;
    platform::requireOwnFolders();
    const StoreSnapshot store;
    // Places left from an earlier login, whose links went with it, go too: the
    // publish makes the places exactly the links there are.
    const auto publish = [] {
        platform::publishPlaces(platform::drivesFolder());
    };
    platform::LoginReport report;
    platform::SubstPass pass(platform::SubstPass::OwnFolders::Checked);
    // The drives folder is examined anew for each slot until the first mapping
    // has made and opened it; from then on its links are examined where the
    // mappings are made, and a link the slot's own command made there is
    // judged by what it made.
    const std::vector<std::filesystem::path> transient = platform::transientFolders();
    const auto statusNow = [&](const std::string &letter, const std::string &folder,
                               bool mappedHere) {
        const platform::OpenDrivesFolder *drives = pass.drives();
        if (drives && mappedHere)
            return platform::slotStatusOfMadeLink(letter, folder, pass.madeLetter(),
                                                  pass.madeTarget(), *drives, transient);
        if (drives)
            return platform::slotStatus(letter, folder, *drives, transient);
        return platform::slotStatus(letter, folder, platform::checkedDrivesFolder());
    };
    try {
        for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
            const std::string key = SlotKey(slot);
            const std::string letter = GetIniValue(DriveSection, key);
            const std::string folder = GetIniValue(FolderSection, key);
            // One finding per slot: what its status is judged against is what it maps.
            const platform::SlotFolder found = slotFolder(slot, letter, folder);
            const SlotOutcome outcome = restoreFolder(letter, found.folder, pass);
            report.results.push_back(reportedSlot(
                outcome, letter, folder, found,
                statusNow(letter, found.folder, outcome.kind == SlotOutcome::Kind::Mapped)));
        }
    } catch (const std::exception &error) {
        const std::int16_t failed = std::int16_t(report.results.size());
        for (std::int16_t slot = failed; slot < SlotCount; ++slot) {
            const std::string key = SlotKey(slot);
            std::string letter = GetIniValue(DriveSection, key);
            std::string folder = GetIniValue(FolderSection, key);
            const platform::SlotState after = statusNow(letter, folder, false).state;
            const LoginResult result = slot == failed   ? LoginResult::Failed
                                       : letter.empty() ? LoginResult::Unset
                                                        : LoginResult::NotRun;
            std::string reason = result == LoginResult::Failed   ? std::string(error.what())
                                 : result == LoginResult::NotRun ? std::string(LoginNotRunReason)
                                                                 : std::string();
            report.results.push_back(
                {result, std::move(letter), std::move(folder), std::move(reason), after});
        }
        publish();
        writeReport(std::move(report), pass);
        throw;
    }
    publish();
    return writeReport(std::move(report), pass);
}

} // namespace Form1

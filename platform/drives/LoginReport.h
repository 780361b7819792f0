#pragma once

#include "platform/DrivesFolder.h"
#include "platform/drives/SlotState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The login report: what the last restore of this session did with each slot.
// The restorer writes it at the end of every restore, beside the drives folder,
// so that it goes at logout with the drives; `sorvboot --last` and the main
// window's tooltips read it.
namespace platform {

enum class LoginResult {
    Unset,   // no letter: nothing to restore
    Mapped,  // the drive was made
    Skipped, // nothing to do: the folder was missing, or the drive was there already
    Refused, // SUBST refused the slot
    Started, // the mapping command was another program, started and not watched
    Failed,  // the mapping command could not be started; the restore ended there
    NotRun,  // a slot after a failed start
};

// The result's word in the report and on the command line: "unset", "mapped",
// "skipped", "refused", "started", "failed", "not-run".
std::string_view loginResultWord(LoginResult result);

struct LoginSlot
{
    LoginResult result = LoginResult::Unset;
    std::string letter;                 // as stored at the restore
    std::string folder;                 // as stored at the restore
    std::string reason;                 // why, for a user; UTF-8
    SlotState after = SlotState::Unset; // the slot's state as the restore left it
    bool operator==(const LoginSlot &) const = default;
};

struct LoginReport
{
    std::string time;               // when the restore ended, "YYYY-MM-DDTHH:MM:SSZ"
    std::vector<LoginSlot> results; // slot 0 first
    bool operator==(const LoginReport &) const = default;
};

// The report's text: a version line, a time line, then one line per slot,
// "slot<TAB>result<TAB>letter<TAB>folder<TAB>reason<TAB>state after", a tab or
// control character in a field shown as '?' so that it keeps its line and its
// column.
std::string formatLoginReport(const LoginReport &report);

// The slot lines of formatLoginReport without their last field, as `sorvboot
// --last` prints them.
std::string formatLoginSlots(const std::vector<LoginSlot> &results);

// The report in `text`, as formatLoginReport writes it; nullopt when `text` is not
// such a report (another version, a line out of shape, slots out of order).
std::optional<LoginReport> parseLoginReport(std::string_view text);

// The current time as a report gives it.
std::string loginReportTime();

// "last-restore" beside drivesFolder().
std::filesystem::path loginReportPath();

// Replaces the report at loginReportPath() whole, creating the drives folder and
// the folder above it as ensureDrivesFolder does. Throws platform::Error when a
// step fails.
void writeLoginReport(const LoginReport &report);

// writeLoginReport for one who holds the drives folder open (`drives`, see
// openDrivesFolder): its folders are made and checked already and are not
// looked at again; the report goes beside `drives.path`. Throws as
// writeLoginReport does.
void writeLoginReport(const LoginReport &report, const OpenDrivesFolder &drives);

// Replaces the report with what `change` makes of the one there (nullopt when
// there is none, or what is there is not a report), read under the lock that
// every writer of the report takes: a report another restore writes meanwhile
// is what `change` is given, never overwritten unseen. Creates the folders as
// writeLoginReport does. Throws as writeLoginReport and readLoginReport do, and
// whatever `change` throws.
void updateLoginReport(
    const std::function<LoginReport(std::optional<LoginReport> current)> &change);

// The report of this session's last restore; nullopt when there is none, or what
// is there is not a report. Throws platform::Error when something is there that
// cannot be read, or is not a regular file.
std::optional<LoginReport> readLoginReport();

} // namespace platform

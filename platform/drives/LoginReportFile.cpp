#include "platform/DrivesFolder.h"
#include "platform/drives/LoginReport.h"
#include "platform/profile/FileReplace.h"

#include <chrono>

namespace platform {

namespace {

// A report is ten short lines; anything much larger is not one of ours.
constexpr std::size_t LargestReport = 64 * 1024;

} // namespace

std::string loginReportTime()
{
    // Counted from the clock, not by gmtime_r, which reads the time zone file
    // first even for a time in UTC.
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(now - day);
    std::string text = "0000-00-00T00:00:00Z";
    // `value`'s last digits into the `width` characters of `text` before `end`.
    const auto put = [&](std::size_t end, std::size_t width, long value) {
        for (std::size_t at = end; at > end - width; value /= 10)
            text[--at] = char('0' + value % 10);
    };
    put(4, 4, int(date.year()));
    put(7, 2, unsigned(date.month()));
    put(10, 2, unsigned(date.day()));
    put(13, 2, time.hours().count());
    put(16, 2, time.minutes().count());
    put(19, 2, long(time.seconds().count()));
    return text;
}

namespace {

std::filesystem::path reportBeside(const std::filesystem::path &drives)
{
    return drives.parent_path() / "last-restore";
}

// The report's own rules. The folder's lock: the report gets no lock file of
// its own beside it. It keeps a --follow run and a login run (or one by hand)
// from replacing it at once, lets an update see what the other wrote, and lets
// a writer remove what a killed one left. The report is of this login only:
// whole is enough, a flush would wait on the disk where the runtime folder is
// not in memory.
const detail::ReplaceRules ReportRules{
    detail::WriterLock::Folder, MissingFile::Create, {}, detail::Durability::WholeOnly};

void replaceReport(const std::filesystem::path &path, const LoginReport &report)
{
    const std::string text = formatLoginReport(report);
    detail::replaceFile(path, ReportRules, [&](const detail::FileContent &) { return text; });
}

} // namespace

std::filesystem::path loginReportPath()
{
    return reportBeside(drivesFolder());
}

void writeLoginReport(const LoginReport &report)
{
    ensureDrivesFolder();
    replaceReport(loginReportPath(), report);
}

void writeLoginReport(const LoginReport &report, const OpenDrivesFolder &drives)
{
    replaceReport(reportBeside(drives.path), report);
}

void updateLoginReport(const std::function<LoginReport(std::optional<LoginReport> current)> &change)
{
    ensureDrivesFolder();
    detail::replaceFile(loginReportPath(), ReportRules, [&](const detail::FileContent &current) {
        return formatLoginReport(
            change(current.mode ? parseLoginReport(current.text) : std::nullopt));
    });
}

std::optional<LoginReport> readLoginReport()
{
    const detail::FileContent content = detail::readContent(loginReportPath(), LargestReport);
    if (!content.mode)
        return std::nullopt;
    return parseLoginReport(content.text);
}

} // namespace platform

#include "platform/DrivesFolder.h"
#include "platform/drives/LoginReport.h"
#include "platform/profile/FileReplace.h"

#include <ctime>

namespace platform {

namespace {

// A report is ten short lines; anything much larger is not one of ours.
constexpr std::size_t LargestReport = 64 * 1024;

} // namespace

std::string loginReportTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[sizeof "YYYY-MM-DDTHH:MM:SSZ"];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

std::filesystem::path loginReportPath()
{
    return drivesFolder().parent_path() / "last-restore";
}

void writeLoginReport(const LoginReport &report)
{
    ensureDrivesFolder();
    const std::string text = formatLoginReport(report);
    // The folder's lock: the report gets no lock file of its own beside it.
    detail::replaceFile(loginReportPath(), {detail::WriterLock::Folder, MissingFile::Create, {}},
                        [&](const detail::FileContent &) { return text; });
}

std::optional<LoginReport> readLoginReport()
{
    const detail::FileContent content = detail::readContent(loginReportPath(), LargestReport);
    if (!content.mode)
        return std::nullopt;
    return parseLoginReport(content.text);
}

} // namespace platform

#include "platform/drives/LoginReport.h"
#include "tests/support/TempEnvironment.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

using platform::LoginReport;
using platform::LoginResult;
using platform::LoginSlot;
using platform::SlotState;

namespace {

const std::string Header = "sorvane-last-restore 1\ntime\t2026-12-20T07:30:00Z\n";

} // namespace

TEST(LoginReport, ComesBackAsItWasWritten)
{
    const LoginReport report{
        "2026-12-20T07:30:00Z",
        {{LoginResult::Mapped, "Z", "/home/u/作業 フォルダ", "Z: は「…」", SlotState::Live},
         {},
         {LoginResult::Skipped, "Y", "/media/disk", "ない", SlotState::Missing},
         {LoginResult::NotRun, "X", "/x", "止まりました", SlotState::Unmapped}}};
    const std::string text = platform::formatLoginReport(report);
    EXPECT_EQ(text, Header + "0\tmapped\tZ\t/home/u/作業 フォルダ\tZ: は「…」\tlive\n"
                             "1\tunset\t\t\t\tunset\n"
                             "2\tskipped\tY\t/media/disk\tない\tmissing\n"
                             "3\tnot-run\tX\t/x\t止まりました\tunmapped\n");
    EXPECT_EQ(platform::parseLoginReport(text), report);
    EXPECT_EQ(platform::formatLoginSlots(report.results).substr(0, 2), "0\t");
}

// A folder may hold any byte but NUL and '/': a tab or a line end in one must
// not move the fields of the report.
TEST(LoginReport, AFieldKeepsItsLineAndColumn)
{
    const LoginReport report{"t",
                             {{LoginResult::Refused, "Z", "/a\tb\nc\x7f", "Path not found - /a\tb",
                               SlotState::Missing}}};
    EXPECT_EQ(platform::formatLoginSlots(report.results),
              "0\trefused\tZ\t/a?b?c?\tPath not found - /a?b\n");
    const auto back = platform::parseLoginReport(platform::formatLoginReport(report));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->results.at(0).folder, "/a?b?c?");
}

TEST(LoginReport, WhatIsNotAReportIsNone)
{
    const struct
    {
        const char *name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"another version", "sorvane-last-restore 2\ntime\tt\n"},
        {"no time", "sorvane-last-restore 1\n0\tmapped\tZ\t/x\tr\tlive\n"},
        {"cut off in a line", Header + "0\tmapped\tZ\t/x\tr\tlive"},
        {"a result of no name", Header + "0\tdone\tZ\t/x\tr\tlive\n"},
        {"a state of no name", Header + "0\tmapped\tZ\t/x\tr\tgreen\n"},
        {"a field short", Header + "0\tmapped\tZ\t/x\tlive\n"},
        {"slots out of order", Header + "1\tunset\t\t\t\tunset\n"},
        {"a slot that is no number", Header + "0x\tunset\t\t\t\tunset\n"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(platform::parseLoginReport(row.text), std::nullopt) << row.name;
    EXPECT_TRUE(platform::parseLoginReport(Header)) << "a report of no slots";
}

// The time is UTC as gmtime gives it, read between two looks at the clock.
TEST(LoginReport, TimeIsTheClockInUtc)
{
    const auto utc = [](std::time_t at) {
        std::tm parts{};
        gmtime_r(&at, &parts);
        char text[32];
        return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
    };
    // The bounds read the clock the report reads: time() reads a coarser one,
    // which can still show the second before for a few milliseconds after it ends.
    const auto now = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    const std::time_t before = now();
    const std::string time = platform::loginReportTime();
    const std::time_t after = now();
    bool within = false;
    for (std::time_t at = before; at <= after; ++at)
        within = within || time == utc(at);
    EXPECT_TRUE(within) << time << " is not between " << utc(before) << " and " << utc(after);
}

// An update is given what is there when it writes, under the writers' lock: the
// report another restore wrote since, or nothing where there is no report. (A
// change may be asked more than once; the last answer is the one written.)
TEST(LoginReportFile, AnUpdateIsGivenTheReportThereNow)
{
    testing_support::TempEnvironment environment;
    std::vector<std::optional<LoginReport>> given;
    const auto update = [&](std::string time) {
        std::optional<LoginReport> last;
        platform::updateLoginReport([&](std::optional<LoginReport> current) {
            last = current;
            return LoginReport{time, {{LoginResult::Mapped, "Z", "/z", "", SlotState::Live}}};
        });
        given.push_back(last);
    };
    update("first");
    const LoginReport byHand{"by hand", {}};
    platform::writeLoginReport(byHand);
    update("second");
    testing_support::writeFile(platform::loginReportPath(), "not a report\n");
    update("third");
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[0], std::nullopt);
    EXPECT_EQ(given[1], byHand);
    EXPECT_EQ(given[2], std::nullopt);
    EXPECT_EQ(platform::readLoginReport()->time, "third");
}

// A restore that holds the drives folder open writes its report beside that
// folder, where every reader looks for it.
TEST(LoginReportFile, OneHoldingTheDrivesFolderWritesWhereReadersLook)
{
    testing_support::TempEnvironment environment;
    const platform::OpenDrivesFolder drives = platform::openDrivesFolder();
    const LoginReport report{"held", {{LoginResult::Mapped, "Z", "/z", "", SlotState::Live}}};
    platform::writeLoginReport(report, drives);
    EXPECT_EQ(drives.path.parent_path() / "last-restore", platform::loginReportPath());
    EXPECT_EQ(platform::readLoginReport(), report);
}

// What a writer killed mid-write left beside the report goes at the next write,
// found through the folder held locked; a name only like one is another's file.
TEST(LoginReportFile, AWriteRemovesWhatAKilledWriterLeft)
{
    testing_support::TempEnvironment environment;
    platform::writeLoginReport({"first", {}});
    const std::filesystem::path folder = platform::loginReportPath().parent_path();
    const std::filesystem::path leftover = folder / "last-restore.new-Ab12Cd";
    const std::filesystem::path other = folder / "last-restore.new-Ab12Cd7";
    testing_support::writeFile(leftover, "half");
    testing_support::writeFile(other, "kept");
    platform::writeLoginReport({"second", {}});
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(platform::readLoginReport()->time, "second");
}

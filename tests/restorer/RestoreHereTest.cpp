#include "platform/drives/LoginReport.h"
#include "platform/drives/SubstProgram.h"
#include "restorer/Form1.h"
#include "tests/support/FolderEvents.h"
#include "tests/support/PrefixFolders.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace fs = std::filesystem;
using Form1::SlotOutcome;
using testing_support::FolderEvents;
using testing_support::TempEnvironment;

namespace Form1 {

void PrintTo(const SlotOutcome &outcome, std::ostream *out)
{
    *out << "{kind " << static_cast<int>(outcome.kind) << ", \"" << outcome.reason << "\"}";
}

} // namespace Form1

// The restore as installed: the mapping command resolves to Sorvane's own
// interpreter and SUBST (beside the test, as beside the restorer), which run in
// this process, one slot after the other.

TEST(RestoreHere, EachSlotComesToAnOutcome)
{
    TempEnvironment environment;
    const fs::path data = environment.root() / "data";
    fs::create_directories(data);
    const std::string gone = (environment.root() / "gone").string();
    const fs::path file = environment.root() / "file";
    testing_support::writeFile(file, "not a folder");
    environment.writeStore("[Drive]\n0=Z\n1=\n2=Z\n3=Y\n4=ZZ\n5=X\n[Folder]\n0=" + data.string() +
                           "\n1=" + data.string() + "\n2=" + data.string() + "\n3=" + gone +
                           "\n4=" + data.string() + "\n5=" + file.string() + "\n");
    struct Row
    {
        const char *name;
        std::int16_t slot;
        SlotOutcome outcome;
    };
    const Row rows[] = {
        {"mapped", 0, {SlotOutcome::Kind::Mapped, {}}},
        {"unset", 1, {}},
        {"letter taken by the slot before",
         2,
         {SlotOutcome::Kind::Refused, "Drive already SUBSTed"}},
        // A missing folder has no short form: the command ends after the drive.
        {"folder missing", 3, {SlotOutcome::Kind::Refused, "Incorrect number of parameters - Y:"}},
        {"a file, no folder", 5, {SlotOutcome::Kind::Refused, "Path not found - " + file.string()}},
        {"no drive letter", 4, {SlotOutcome::Kind::Refused, "Invalid parameter - ZZ:"}},
        {"a slot past the store's", 9, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Form1::RestoreSlot(row.slot), row.outcome) << row.name;
    EXPECT_EQ(fs::read_symlink(environment.drivesFolder() / "Z:"), data);
    EXPECT_FALSE(fs::exists(environment.drivesFolder() / "Y:"));
}

TEST(RestoreHere, TheEarlierOfTwoSlotsOnOneLetterWinsEveryTime)
{
    TempEnvironment environment;
    const fs::path earlier = environment.root() / "earlier";
    const fs::path later = environment.root() / "later";
    fs::create_directories(earlier);
    fs::create_directories(later);
    // A hand-edited store: the later slot written first.
    environment.writeStore("[Drive]\n7=Q\n3=Q\n[Folder]\n7=" + later.string() +
                           "\n3=" + earlier.string() + "\n");
    for (int restore = 0; restore < 50; ++restore) {
        fs::remove_all(environment.drivesFolder());
        Form1::Form_Load();
        ASSERT_EQ(fs::read_symlink(environment.drivesFolder() / "Q:"), earlier)
            << "restore " << restore;
    }
}

// The commands of one pass work in the drives folder that passed the checks:
// one put at its path afterwards, which no check would pass (open to all), gets
// no link, and the folder held gets the pass's later links all the same.
TEST(RestoreHere, APassMapsIntoTheFolderThatPassedItsChecks)
{
    TempEnvironment environment;
    const fs::path data = environment.root() / "data";
    fs::create_directories(data);
    platform::SubstPass pass;
    EXPECT_EQ(pass.drives(), nullptr);
    ASSERT_EQ(pass.run({"Y:", data.string()}), std::nullopt);
    ASSERT_NE(pass.drives(), nullptr);
    EXPECT_EQ(pass.drives()->path, environment.drivesFolder());
    const fs::path held = environment.root() / "held";
    fs::rename(environment.drivesFolder(), held);
    fs::create_directory(environment.drivesFolder());
    fs::permissions(environment.drivesFolder(), fs::perms::all);

    EXPECT_EQ(pass.run({"Z:", data.string()}), std::nullopt);
    EXPECT_EQ(fs::read_symlink(held / "Z:"), data);
    EXPECT_TRUE(fs::is_empty(environment.drivesFolder()));
    EXPECT_EQ(pass.run({"Z:", data.string()}), "Drive already SUBSTed");
    EXPECT_EQ(pass.run({"Y:", "/D"}), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(held / "Y:"));
    // A pass of its own checks the folder at the path, and refuses it.
    EXPECT_NE(platform::SubstPass().run({"X:", data.string()}), std::nullopt);
    EXPECT_TRUE(fs::is_empty(environment.drivesFolder()));
}

namespace {

// Ten set slots, D: to M:, with places on: a bookmarks file and a KDE places
// file that hold a user's own entries, and a Wine prefix enabled.
class TenSlots : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string drive = "[Options]\nWinePrefixes=" + prefix().string() + "\n[Drive]\n";
        std::string folder = "[Folder]\n";
        for (int slot = 0; slot < 10; ++slot) {
            const fs::path data = environment_.root() / "data" / std::to_string(slot);
            fs::create_directories(data);
            drive += std::to_string(slot) + "=" + char('D' + slot) + "\n";
            folder += std::to_string(slot) + "=" + data.string() + "\n";
        }
        environment_.writeStore(drive + folder);
        testing_support::makePrefix(prefix(), testing_support::freshEntries());
        fs::create_directories(environment_.gtkBookmarksPath().parent_path());
        testing_support::writeFile(environment_.gtkBookmarksPath(), "file:///srv Server\n");
        fs::create_directories(environment_.dataFolder());
        testing_support::writeFile(environment_.kdePlacesPath(),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel>\n"
                                   " <bookmark href=\"file:///srv\"><title>Server</title>"
                                   "</bookmark>\n</xbel>\n");
    }

    fs::path prefix() const { return environment_.root() / "prefix"; }
    fs::path dosdevices() const { return prefix() / "dosdevices"; }
    std::vector<fs::path> watched() const
    {
        return {environment_.windowsDirectory(), environment_.gtkBookmarksPath().parent_path(),
                environment_.dataFolder(), prefix(), dosdevices()};
    }

    // Whether the links, the places and the Wine letters of all ten are there.
    void expectAllTenRestored() const
    {
        const std::string bookmarks = testing_support::readFile(environment_.gtkBookmarksPath());
        const std::string kde = testing_support::readFile(environment_.kdePlacesPath());
        for (int slot = 0; slot < 10; ++slot) {
            const std::string drive = std::string(1, char('D' + slot)) + ":";
            const fs::path link = environment_.drivesFolder() / drive;
            EXPECT_EQ(fs::read_symlink(link), environment_.root() / "data" / std::to_string(slot));
            EXPECT_NE(bookmarks.find(link.string()), std::string::npos) << drive;
            EXPECT_NE(kde.find("org.sorvane.Sorvane/" + drive.substr(0, 1)), std::string::npos)
                << drive;
            const fs::path letter = dosdevices() / std::string(1, char('d' + slot)).append(":");
            EXPECT_EQ(fs::read_symlink(letter), link) << drive;
        }
        EXPECT_NE(bookmarks.find("file:///srv Server\n"), std::string::npos);
    }

    TempEnvironment environment_;
};

long countOf(const std::vector<std::string> &changes, const std::string &change)
{
    return std::count(changes.begin(), changes.end(), change);
}

} // namespace

TEST_F(TenSlots, ARestoreReadsTheStoreOnceAndPublishesOnce)
{
    FolderEvents events(watched());
    Form1::Form_Load();
    expectAllTenRestored();
    EXPECT_EQ(events.opens(environment_.storePath()), 1);
    const std::vector<std::string> changes = events.changes();
    EXPECT_EQ(countOf(changes, "move-in " + environment_.gtkBookmarksPath().string()), 1);
    EXPECT_EQ(countOf(changes, "move-in " + environment_.kdePlacesPath().string()), 1);
    // Each letter made once, nothing of the prefix removed.
    std::vector<std::string> letters;
    for (const std::string &change : changes)
        if (change.find(dosdevices().string()) != std::string::npos)
            letters.push_back(change);
    std::vector<std::string> made;
    for (char letter = 'd'; letter <= 'm'; ++letter)
        made.push_back("create " + (dosdevices() / std::string{letter, ':'}).string());
    EXPECT_EQ(letters, made);
    // One look at the prefix's letters: its dosdevices opened once.
    EXPECT_EQ(events.opens(dosdevices()), 1);
}

TEST_F(TenSlots, ARestoreThatChangesNothingWritesNothing)
{
    Form1::Form_Load();
    FolderEvents events(watched());
    // Every slot is refused now (its drive is there): the places and letters
    // published are those already there.
    Form1::Form_Load();
    expectAllTenRestored();
    EXPECT_EQ(events.changes(), std::vector<std::string>{});
}

TEST_F(TenSlots, TheRestorerIsDoneWhenItExits)
{
    unsetenv("DISPLAY");
    const testing_support::Finished outcome =
        testing_support::runProgram(SORVBOOT, {}, environment_.root());
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    // No waiting: links, places and letters are all there as it ends.
    expectAllTenRestored();
}

TEST(RestoreHere, TheLoginReportSaysWhatCameOfEachSlot)
{
    TempEnvironment environment;
    const fs::path data = environment.root() / "data";
    const fs::path other = environment.root() / "other";
    fs::create_directories(data);
    fs::create_directories(other);
    const std::string gone = (environment.root() / "gone").string();
    environment.writeStore("[Drive]\n0=Z\n2=Z\n3=Y\n4=ZZ\n[Folder]\n0=" + data.string() +
                           "\n2=" + other.string() + "\n3=" + gone + "\n4=" + data.string() + "\n");
    using platform::LoginResult;
    using platform::SlotState;
    const auto expectReport = [&](const std::vector<std::pair<LoginResult, SlotState>> &slots,
                                  const char *restore) {
        const std::optional<platform::LoginReport> report = platform::readLoginReport();
        ASSERT_TRUE(report) << restore;
        ASSERT_EQ(report->results.size(), slots.size()) << restore;
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            EXPECT_EQ(report->results[slot].result, slots[slot].first)
                << restore << " slot " << slot;
            EXPECT_EQ(report->results[slot].after, slots[slot].second)
                << restore << " slot " << slot;
        }
        EXPECT_EQ(report->results[2].reason, "Drive already SUBSTed") << restore;
        EXPECT_EQ(report->results[3].reason,
                  "フォルダ「" + gone + "」がないか、フォルダではありません")
            << restore;
        EXPECT_EQ(report->results[4].reason, "Invalid parameter - ZZ:") << restore;
    };
    const std::pair<LoginResult, SlotState> unset{LoginResult::Unset, SlotState::Unset};
    std::vector<std::pair<LoginResult, SlotState>> slots(10, unset);
    slots[2] = {LoginResult::Refused, SlotState::Elsewhere};
    slots[3] = {LoginResult::Skipped, SlotState::Missing};
    slots[4] = {LoginResult::Refused, SlotState::BadLetter};

    EXPECT_EQ(platform::readLoginReport(), std::nullopt) << "no restore yet";
    Form1::Form_Load();
    slots[0] = {LoginResult::Mapped, SlotState::Live};
    expectReport(slots, "first");
    EXPECT_EQ(platform::readLoginReport()->results[0].reason,
              "Z: は「" + data.string() + "」を指しています");
    // A second restore finds the drive made: nothing to do for it.
    Form1::Form_Load();
    slots[0] = {LoginResult::Skipped, SlotState::Live};
    expectReport(slots, "second");
}

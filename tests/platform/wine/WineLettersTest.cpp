/*
 * Checks that mapped drive letters are linked into the dosdevices folder of several Wine prefixes,
 * and what is reported for prefixes that cannot take them. The fixture maps Y: as a symbolic link
 * in a drives folder and collects reports through its own reporter. The tests call
 * reconcileLetters to write the links, then look at the links themselves or read them back with
 * readPrefixLetters and letterStates.
 */
#include "platform/wine/WineLetters.h"
#include "platform/Report.h"

#include "tests/support/PrefixFolders.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::wine::LetterState;
using platform::wine::PrefixLetter;

namespace platform::wine {

// An entry without a state is a skipped prefix, and its problem text is then printed instead.
void PrintTo(const PrefixLetter &entry, std::ostream *out)
{
    *out << entry.prefix << ' '
         << (entry.state ? std::string(letterStateName(*entry.state))
                         : "skipped: " + entry.problem);
}

} // namespace platform::wine

namespace {

class WineLetters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(root() / "data");
        fs::create_directories(drives());
        // This link is the mapping: letter Y: leads to the data folder. The tests name the letter
        // to reconcileLetters themselves.
        fs::create_symlink(root() / "data", drives() / "Y:");
        // The reporter captures this fixture, so TearDown has to put the old one back before the
        // fixture is destroyed; a later report would otherwise write to a dead vector.
        oldReporter_ = platform::setReporter(
            [this](std::string_view message) { reports_.emplace_back(message); });
    }
    void TearDown() override { platform::setReporter(std::move(oldReporter_)); }

    const fs::path &root() const { return environment_.root(); }
    fs::path drives() const { return environment_.drivesFolder(); }
    const std::vector<std::string> &reports() const { return reports_; }

private:
    testing_support::TempEnvironment environment_;
    platform::Reporter oldReporter_;
    std::vector<std::string> reports_;
};

} // namespace

TEST_F(WineLetters, SkippedPrefixesLeaveTheOthers)
{
    const fs::path missing = root() / "missing";
    const fs::path halfCreated = root() / "half";
    const fs::path first = root() / "first";
    const fs::path second = root() / "second";
    // There is no c: entry, which is what makes this prefix count as half created.
    testing_support::makePrefix(halfCreated, {{"z:", "/"}});
    testing_support::makePrefix(first, testing_support::freshEntries());
    testing_support::makePrefix(second, testing_support::freshEntries());
    // The unusable prefixes stand before and between the good ones, so stopping at the first
    // problem would leave a good one without its link.
    const std::vector<fs::path> prefixes = {missing, first, halfCreated, second};

    // The last argument is a callable that returns the mapped letters as one string, a character
    // for each letter.
    platform::wine::reconcileLetters(prefixes, drives(), [] { return "Y"; });

    // The link must name the entry in the drives folder, not the data folder behind it.
    const std::string ours = (drives() / "Y:").string();
    EXPECT_EQ(fs::read_symlink(first / "dosdevices/y:"), ours);
    EXPECT_EQ(fs::read_symlink(second / "dosdevices/y:"), ours);
    EXPECT_EQ(reports(),
              (std::vector<std::string>{"skipped the Wine prefix " + missing.string() + ": missing",
                                        "skipped the Wine prefix " + halfCreated.string() +
                                            ": half created: its dosdevices has no c:"}));
    // Skipped prefixes keep their place in the result, with no state and the reason as text, so
    // entries line up with the prefixes passed in.
    EXPECT_EQ(
        platform::wine::letterStates(platform::wine::readPrefixLetters(prefixes, drives()), 'Y'),
        (std::vector<PrefixLetter>{
            {missing, std::nullopt, "missing"},
            {first, LetterState::There, ""},
            {halfCreated, std::nullopt, "half created: its dosdevices has no c:"},
            {second, LetterState::There, ""}}));
}

TEST_F(WineLetters, ALinkThroughTheDrivesFolderReachesTheMappedFolder)
{
    const fs::path prefix = root() / "prefix";
    testing_support::makePrefix(prefix, testing_support::freshEntries());
    testing_support::writeFile(root() / "data" / "readme.txt", "hello");

    platform::wine::reconcileLetters({prefix}, drives(), [] { return "Y"; });

    // The path passes two links: dosdevices/y: leads to Y: in the drives folder, and that leads to
    // data.
    EXPECT_EQ(testing_support::readFile(prefix / "dosdevices/y:/readme.txt"), "hello");
    // Only the mapping is removed. The link in the prefix is left dangling, and fs::exists follows
    // links, so the file is gone without another reconcile.
    fs::remove(drives() / "Y:");
    EXPECT_FALSE(fs::exists(prefix / "dosdevices/y:/readme.txt"))
        << "the letter dies with the mapping";
    EXPECT_TRUE(reports().empty());
}

TEST_F(WineLetters, ARelativeDrivesFolderIsNamedAbsolutely)
{
    const fs::path prefix = root() / "prefix";
    testing_support::makePrefix(prefix, testing_support::freshEntries());
    const fs::path here = fs::current_path();
    // Makes "drives" resolve to the fixture's drives folder. A link holding that relative text
    // would instead be looked up from the dosdevices folder it lies in.
    fs::current_path(root());
    platform::wine::reconcileLetters({prefix}, "drives", [] { return "Y"; });
    // The current folder belongs to the whole process, so it is put back before the checks.
    fs::current_path(here);
    EXPECT_EQ(fs::read_symlink(prefix / "dosdevices/y:"), drives() / "Y:");
    EXPECT_EQ(
        platform::wine::letterStates(platform::wine::readPrefixLetters({prefix}, drives()), 'Y')[0]
            .state,
        LetterState::There);
}

/*
 * Checks which mapping commands a restore issues for a given store, in which order, and what
 * happens when one of them cannot start. The restore runs in this process through
 * Form1::Form_Load, and the command lines are caught and compared as text. The table test uses a
 * fresh environment for each row, while the failure test puts in a starter of its own and takes it
 * out again.
 */
#include "platform/PlatformError.h"
#include "restorer/Form1.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

using testing_support::RecordedStarts;
using testing_support::TempEnvironment;

namespace {

std::vector<std::string> restore(const std::string &store)
{
    TempEnvironment environment;
    // An empty string leaves the store file out altogether, which is how the "missing store" row
    // gets its case.
    if (!store.empty())
        environment.writeStore(store);
    RecordedStarts recorded;
    Form1::Form_Load();
    for (const auto &start : recorded.starts())
        EXPECT_EQ(start.style, platform::WindowStyle::Hidden);
    return recorded.lines();
}

} // namespace

TEST(Restorer, StartsOneMappingPerSetSlotInSlotOrder)
{
    struct Case
    {
        const char *name;
        std::string store;
        std::vector<std::string> lines;
    };
    // A line is the stored drive value, a colon, a blank and the folder. The value "z:" therefore
    // gives "z::", and /nowhere/at/all, a folder that does not exist, leaves nothing after the
    // blank.
    const Case cases[] = {
        {"missing store", "", {}},
        {"no set slot", "[Drive]\n0=\n1=\n[Folder]\n0=/\n", {}},
        {"slots 9 and 0, written out of order",
         "[Drive]\n9=Y\n0=Z\n[Folder]\n0=/\n9=/\n",
         {"command.com /c SUBST Z: /", "command.com /c SUBST Y: /"}},
        {"empty folder ends after the colon and the blank",
         "[Drive]\n4=W\n",
         {"command.com /c SUBST W: "}},
        {"an unset slot with a folder is skipped", "[Drive]\n2=\n[Folder]\n2=/\n", {}},
        {"two slots with the same letter both start",
         "[Drive]\n1=Z\n2=Z\n[Folder]\n1=/\n2=/\n",
         {"command.com /c SUBST Z: /", "command.com /c SUBST Z: /"}},
        {"values used exactly as stored",
         "[Drive]\n0=z:\n[Folder]\n0=/nowhere/at/all\n",
         {"command.com /c SUBST z:: "}},
        {"keys outside the ten slots are never read", "[Drive]\n10=Q\n-1=R\n[Other]\n0=S\n", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(restore(c.store), c.lines) << c.name;
}

TEST(Restorer, AStartThatFailsStopsTheSlotsAfterIt)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n1=Y\n2=X\n[Folder]\n0=/\n1=/\n2=/\n");
    std::vector<std::string> started;
    const platform::ProgramStarter previous =
        platform::setProgramStarter([&](std::string_view line, platform::WindowStyle) {
            // The first call finds the list empty and is recorded. The second finds one entry and
            // throws before its own line is added, so the list ends with Z: alone.
            if (started.size() == 1)
                throw platform::Error("cannot start command.com");
            started.emplace_back(line);
        });
    EXPECT_THROW(Form1::Form_Load(), platform::Error);
    // The starter holds a reference to started, so it has to be replaced before that vector goes.
    // EXPECT_THROW does not leave the test when it fails, so this line is reached either way.
    platform::setProgramStarter(previous);
    EXPECT_EQ(started, std::vector<std::string>{"command.com /c SUBST Z: /"});
}

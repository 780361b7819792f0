/*
 * Checks the exact command lines that mapping and unmapping a letter hand to the program starter,
 * and that they ask for a hidden window. RecordedStarts collects the starts so they can be
 * compared as text. The last test installs a starter that throws, to show that the error reaches
 * the caller.
 */
#include "platform/PlatformError.h"
#include "store/Module1.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace Module1;
using platform::WindowStyle;
using testing_support::RecordedStarts;
using testing_support::StartedProgram;
using testing_support::TempEnvironment;

TEST(MapFolder, StartsTheInterpreterWithSubstAndTheShortFolderHidden)
{
    TempEnvironment environment;
    const std::filesystem::path plain = environment.root() / "data";
    const std::filesystem::path blank = environment.root() / "my data";
    std::filesystem::create_directories(plain);
    std::filesystem::create_directories(blank);

    struct Case
    {
        const char *name;
        std::string letter;
        std::string folder;
        std::string line;
    };
    // The letter is used as given and a colon is always added, which is why "Z:" turns into "Z::".
    // A folder that does not exist yields the same line as an empty one, with nothing after the
    // blank.
    const Case cases[] = {
        {"plain folder", "Z", plain.string(), "command.com /c SUBST Z: " + plain.string()},
        {"folder with a blank is quoted", "Y", blank.string(),
         "command.com /c SUBST Y: \"" + blank.string() + "\""},
        {"empty folder", "Y", "", "command.com /c SUBST Y: "},
        {"missing folder", "X", (environment.root() / "gone").string(), "command.com /c SUBST X: "},
        {"letter with its own colon", "Z:", plain.string(),
         "command.com /c SUBST Z:: " + plain.string()},
        {"empty letter", "", plain.string(), "command.com /c SUBST : " + plain.string()},
        {"lower case kept", "q", plain.string(), "command.com /c SUBST q: " + plain.string()},
    };
    for (const Case &c : cases) {
        // A new recorder for each case, so that starts() holds the one line of this call.
        RecordedStarts recorded;
        MapFolder(c.letter, c.folder);
        EXPECT_EQ(recorded.starts(), (std::vector<StartedProgram>{{c.line, WindowStyle::Hidden}}))
            << c.name;
    }
}

TEST(MapFolder, RootFolderNamedDNeverReadsAsTheUnmapSwitch)
{
    // SUBST takes /D as the switch that removes a mapping. Ending the path in "/." names the same
    // folder but no longer looks like the switch, and "/d" and "/d/" must both come out as "/d/.".
    for (const char *name : {"/D", "/d"}) {
        const bool made = std::filesystem::create_directory(name);
        if (!made && !std::filesystem::is_directory(name))
            GTEST_SKIP() << "cannot create " << name;
        const std::string line = "command.com /c SUBST Z: " + std::string(name) + "/.";
        for (const std::string &folder : {std::string(name), std::string(name) + "/"}) {
            RecordedStarts recorded;
            MapFolder("Z", folder);
            EXPECT_EQ(recorded.starts(), (std::vector<StartedProgram>{{line, WindowStyle::Hidden}}))
                << folder;
        }
        // A folder that was there before the test is left alone.
        if (made)
            std::filesystem::remove(name);
    }
}

// Unmapping starts SUBST itself, without command.com in front, and passes an empty letter or one
// with a colon through unchanged.
TEST(UnmapLetter, StartsSubstDirectlyHidden)
{
    for (const auto &[letter, line] : {std::pair{"Z", "SUBST Z: /D"}, std::pair{"", "SUBST : /D"},
                                       std::pair{"Z:", "SUBST Z:: /D"}}) {
        RecordedStarts recorded;
        UnmapLetter(letter);
        EXPECT_EQ(recorded.starts(), (std::vector<StartedProgram>{{line, WindowStyle::Hidden}}))
            << letter;
    }
}

TEST(MappingCommands, LetTheStartErrorOut)
{
    // The call returns the starter it replaces, which the last line puts back. The checks between
    // are EXPECT and not ASSERT, because an ASSERT would return early and leave the throwing
    // starter in place for later tests.
    const platform::ProgramStarter previous = platform::setProgramStarter(
        [](std::string_view, WindowStyle) { throw platform::Error("cannot start command.com"); });
    EXPECT_THROW(MapFolder("Z", "/"), platform::Error);
    EXPECT_THROW(UnmapLetter("Z"), platform::Error);
    platform::setProgramStarter(previous);
}

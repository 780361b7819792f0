/*
 * Pins down which folders count as emptied at logout and how a drive slot pointing into one is
 * reported. transientFolderOf is tried on fixed roots and transientFolders under a changed
 * XDG_RUNTIME_DIR; the slot status tests then make real links in a temporary environment. Those
 * tests point XDG_RUNTIME_DIR into that environment first, since this is what makes a link there
 * transient. Their Live results rest on the environment itself lying outside the other transient
 * folders, such as /tmp.
 */
#include "platform/drives/TransientFolders.h"
#include "platform/drives/SlotState.h"
#include "platform/drives/SubstProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ScopedVariable;
using testing_support::TempEnvironment;

TEST(TransientFolderOf, IsTheEmptiedFolderAFolderLiesStrictlyInside)
{
    // The order matters: the second root lies inside the first, and a folder in both is answered
    // with whichever is listed first.
    const std::vector<fs::path> roots = {"/run/user/1000", "/run/user/1000/doc", "/tmp",
                                         "/dev/shm"};
    struct Case
    {
        const char *name;
        fs::path folder;
        // What a relative folder is read against: "../home/x" with the base /tmp becomes /home/x
        // and so lies outside.
        fs::path base;
        // The root expected back; an empty path means that the folder lies strictly inside none of
        // them.
        fs::path emptied;
    };
    // Whole path components are compared, not characters: /tmpfiles/x begins like /tmp and
    // /run/user/10001/x like /run/user/1000, yet neither lies inside. Normalising comes before the
    // comparison, so /home/u/../../tmp/x is judged as /tmp/x.
    const Case cases[] = {
        {"inside /tmp", "/tmp/work", "/", "/tmp"},
        {"deep inside", "/dev/shm/a/b/c", "/", "/dev/shm"},
        {"the runtime folder", "/run/user/1000/sorvane/x", "/", "/run/user/1000"},
        {"the portal inside it: the first root that holds it", "/run/user/1000/doc/4f2a/Work", "/",
         "/run/user/1000"},
        {"a root itself comes back", "/tmp", "/", ""},
        {"a root with a trailing separator", "/tmp/", "/", ""},
        {"a name that only starts like a root", "/tmpfiles/x", "/", ""},
        {"another user's runtime folder", "/run/user/10001/x", "/", ""},
        {"a folder above a root", "/run/user", "/", ""},
        {"made normal first: out of /tmp", "/tmp/../home/u", "/", ""},
        {"made normal first: into /tmp", "/home/u/../../tmp/x", "/", "/tmp"},
        {"dots and separators", "//tmp/./x//", "/", "/tmp"},
        {"relative, against its base", "x", "/tmp", "/tmp"},
        {"relative, climbing out", "../home/x", "/tmp", ""},
        {"the home", "/home/u/work", "/", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::transientFolderOf(c.folder.native(), c.base, roots), c.emptied)
            << c.name;
}

TEST(TransientFolders, AreTheRuntimeFolderThePortalTmpAndShm)
{
    // Built from the user id and not from XDG_RUNTIME_DIR, so the portal's folder stays in the
    // list whatever the variable says.
    const std::string portal = "/run/user/" + std::to_string(::getuid()) + "/doc";
    {
        // The value ends in a separator and the expected entry does not. Comparing vectors also
        // fixes the order, on which the choice between nested roots depends.
        const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/4242/");
        EXPECT_EQ(platform::transientFolders(),
                  (std::vector<fs::path>{"/run/user/4242", portal, "/tmp", "/dev/shm"}));
    }
    // A relative runtime folder is no runtime folder.
    const ScopedVariable relative("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(platform::transientFolders(), (std::vector<fs::path>{portal, "/tmp", "/dev/shm"}));
}

// A live drive whose link names a folder in the runtime folder is transient,
// with the emptied folder named; one that reaches such a folder through a link
// of the user's elsewhere is judged by the name it is mapped by.
TEST(SlotStatus, IsTransientForALinkIntoAFolderEmptiedAtLogout)
{
    const TempEnvironment environment;
    const fs::path runtime = environment.root() / "runtime";
    // Has to be set before a status is asked for, as the runtime folder is read from the
    // environment.
    const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.string());
    fs::create_directories(runtime / "作業");
    fs::create_directories(environment.drivesFolder());
    fs::create_directory_symlink(runtime / "作業", environment.drivesFolder() / "T:");
    const platform::CheckedFolder drives{environment.drivesFolder(), {}};

    const platform::SlotStatus transient =
        platform::slotStatus("T", (runtime / "作業").string(), drives);
    EXPECT_EQ(transient.state, platform::SlotState::Transient);
    EXPECT_EQ(transient.linkTarget, (runtime / "作業").string());
    EXPECT_EQ(transient.emptiedFolder, runtime.string());
    // isLive accepts Transient too, so code that compares a state with SlotState::Live alone would
    // take this working drive for a dead one.
    EXPECT_TRUE(platform::isLive(transient.state));

    // V: leads to the same folder as T:, but by way of "via". The link's own text names a path
    // outside the runtime folder, and that text decides, so the slot is Live.
    fs::create_directory_symlink(runtime / "作業", environment.root() / "via");
    fs::create_directory_symlink(environment.root() / "via", environment.drivesFolder() / "V:");
    EXPECT_EQ(platform::slotStatus("V", (environment.root() / "via").string(), drives).state,
              platform::SlotState::Live);
    // A relative link is read against the drives folder it stands in.
    fs::create_directory_symlink("../runtime/作業", environment.drivesFolder() / "R:");
    EXPECT_EQ(platform::slotStatus("R", (runtime / "作業").string(), drives).state,
              platform::SlotState::Transient);
}

// A link a pass has just made is judged by what it made, when its text is the
// slot's folder itself: a link taken away afterwards is not looked for. A
// folder of another form, or another letter, is examined as slotStatus does.
TEST(SlotStatus, OfALinkJustMadeIsWhatWasMadeWhenItNamesTheFolderItself)
{
    const TempEnvironment environment;
    const fs::path runtime = environment.root() / "runtime";
    const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.string());
    const std::string data = (environment.root() / "data").string();
    const std::string work = (runtime / "作業").string();
    fs::create_directories(data);
    fs::create_directories(work);
    // Taken after XDG_RUNTIME_DIR is set, so that the list passed to the calls below holds this
    // test's runtime folder.
    const std::vector<fs::path> transient = platform::transientFolders();

    // One pass runs several commands. run gives nothing on success, and madeLetter and madeTarget
    // tell of the latest command, not of all of them.
    platform::SubstPass pass;
    ASSERT_EQ(pass.run({"d:", data}), std::nullopt);
    EXPECT_EQ(pass.madeLetter(), 'D');
    EXPECT_EQ(pass.madeTarget(), data);
    // Used to the end of the test, so the pass has to outlive this reference.
    const platform::OpenDrivesFolder &drives = *pass.drives();
    // The slot's own letter and folder come first, then the letter and target that were made. The
    // slot's "d" and the made 'D' count as the same letter.
    const platform::SlotStatus live =
        platform::slotStatusOfMadeLink("d", data, 'D', data, drives, transient);
    EXPECT_EQ(live.state, platform::SlotState::Live);
    EXPECT_EQ(live.linkTarget, data);

    ASSERT_EQ(pass.run({"T:", work}), std::nullopt);
    const platform::SlotStatus emptied =
        platform::slotStatusOfMadeLink("T", work, 'T', pass.madeTarget(), drives, transient);
    EXPECT_EQ(emptied.state, platform::SlotState::Transient);
    EXPECT_EQ(emptied.emptiedFolder, runtime.string());

    // A refused command makes nothing.
    EXPECT_NE(pass.run({"D:", data}), std::nullopt);
    // Both values are cleared by the refusal; were they kept, a caller would credit the link made
    // for T: to the command that failed.
    EXPECT_EQ(pass.madeLetter(), 0);
    EXPECT_EQ(pass.madeTarget(), "");

    // With the link gone, the first check still says Live because the slot's folder is the made
    // target, character for character. The next two fall back to looking at the disk and find no
    // link: the roundabout path names the same folder in other words, and E is not the letter that
    // was made.
    fs::remove(environment.drivesFolder() / "D:");
    EXPECT_EQ(platform::slotStatusOfMadeLink("D", data, 'D', data, drives, transient).state,
              platform::SlotState::Live);
    const std::string roundabout = (environment.root() / "data" / ".." / "data").string();
    EXPECT_EQ(platform::slotStatusOfMadeLink("D", roundabout, 'D', data, drives, transient).state,
              platform::SlotState::Unmapped);
    EXPECT_EQ(platform::slotStatusOfMadeLink("E", data, 'D', data, drives, transient).state,
              platform::SlotState::Unmapped);
}

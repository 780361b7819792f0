/*
 * Checks reading and writing of INI-style profile files on disk, through the calls that take a
 * section, a key and a file name. Each test works in a TempEnvironment, puts a store in its
 * Windows directory or leaves it out, then compares what the calls return with what the folder
 * holds. The snapshot tests set a ProfileSnapshot against plain reads: while one lives, reads of
 * its sections are answered from the file it opened, so where the object is created and destroyed
 * between the writes and reads is what those tests are about. The write tests look at the content,
 * the mode and the names left behind.
 */
#include "platform/profile/ProfileFile.h"
#include "platform/Report.h"
#include "platform/WindowsDirectory.h"
#include "platform/profile/ProfileSnapshot.h"
#include "tests/support/FolderEvents.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using platform::getPrivateProfileString;
using platform::profilePath;
using platform::writePrivateProfileString;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// A bare name, so it is looked up in the Windows directory at each call; the tests that move that
// directory with SORVANE_WINDIR move this store with it.
constexpr const char *Store = "SORVTAB.ini";

// The sections a snapshot of the tests answers for.
const std::vector<std::string_view> Sections = {"Drive", "Folder", "Options"};

// Takes the names of the folder itself, not of what lies deeper. The iterator throws when the
// folder cannot be opened, so a caller that is not sure of it has to check first.
std::set<std::string> namesIn(const fs::path &folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// What a failed write must not leave behind: anything but the lock file, which
// stays between writes.
std::set<std::string> entriesBesideTheLock(const fs::path &folder)
{
    // In some failure cases the Windows directory is a regular file or lies below one; that counts
    // as no entries instead of an exception.
    std::set<std::string> names =
        fs::is_directory(folder) ? namesIn(folder) : std::set<std::string>{};
    names.erase("SORVTAB.ini.lock");
    return names;
}

fs::perms permissionsOf(const fs::path &path)
{
    // status() follows symbolic links, so for a link this is the mode of its target.
    return fs::status(path).permissions() & fs::perms::mask;
}

} // namespace

TEST(ProfilePath, BareNameResolvesInTheWindowsDirectory)
{
    TempEnvironment environment;
    EXPECT_EQ(profilePath("SORVTAB.ini"), environment.storePath());
    // A slash anywhere in the name makes it a path of its own, which is returned as given, even
    // when it is relative.
    EXPECT_EQ(profilePath("sub/x.ini"), fs::path("sub/x.ini"));
    EXPECT_EQ(profilePath("/etc/x.ini"), fs::path("/etc/x.ini"));
}

TEST(ProfileFile, ReadGivesTheDefaultForWhatIsMissing)
{
    TempEnvironment environment;
    // No store has been written yet, so the missing file itself has to lead to the default.
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "none", Store), "none");
    environment.writeStore("[Drive]\n0=Z\n1=\n");
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "none", Store), "Z");
    // A key with nothing after its equals sign is present: the answer is the empty value, not the
    // default.
    EXPECT_EQ(getPrivateProfileString("Drive", "1", "none", Store), "");
    EXPECT_EQ(getPrivateProfileString("Drive", "2", "none", Store), "none");
    EXPECT_EQ(getPrivateProfileString("Folder", "0", "none", Store), "none");
}

TEST(ProfileFile, ReadGivesValuesLongerThanTheReadBufferWhole)
{
    TempEnvironment environment;
    // Lines longer than a read's chunk: one that is passed over, and a value,
    // whose bytes move to larger buffers until its line is whole.
    const std::string before(100000, 'b');
    const std::string value(300000, 'v');
    environment.writeStore("[Drive]\nlong=" + before + "\n0=" + value + "\n1=Y\n");
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), value);
    // The key after the long value shows that the reader finds its place again once a line has
    // outgrown its buffer.
    EXPECT_EQ(getPrivateProfileString("Drive", "1", "", Store), "Y");
}

TEST(ProfileFile, UnreadableStoreGivesTheDefault)
{
    TempEnvironment environment;
    // A folder under the store's name exists but cannot be read as a file, whatever the user's
    // rights.
    fs::create_directories(environment.storePath());
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "none", Store), "none");
}

TEST(ProfileFile, EveryReadSeesTheFileAsItIsNow)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n");
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "Z");
    // Both texts are 12 bytes long and written in quick succession, so an answer kept from the
    // first read and checked by file size alone would still be Z.
    environment.writeStore("[Drive]\n0=Y\n");
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "Y");
}

TEST(ProfileFile, ASnapshotAnswersEveryReadOfAPassFromOneReading)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n1=Y\n[Options]\nPlaces=0\n");
    // The watch begins after the store is written, so that the opens counted at the end are those
    // of the reads alone.
    testing_support::FolderEvents events({environment.windowsDirectory()});
    {
        const platform::ProfileSnapshot snapshot(Store, Sections);
        // A writer replaces the store halfway through the pass: the pass still
        // sees the version it began with, every value of it.
        EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "Z");
        const fs::path next = environment.windowsDirectory() / "next";
        writeFile(next, "[Drive]\n0=A\n1=B\n[Options]\nPlaces=1\n");
        // The new text was written under another name and takes the store's name in one step, so
        // no read can meet a half-written store.
        fs::rename(next, environment.storePath());
        EXPECT_EQ(getPrivateProfileString("Drive", "1", "", Store), "Y");
        EXPECT_EQ(getPrivateProfileString("Options", "Places", "", Store), "0");
        EXPECT_EQ(getPrivateProfileString("Drive", "2", "none", Store), "none");
        {
            // A snapshot made inside another opens the file anew and answers in its place until it
            // is destroyed; then the outer one answers again with its older version.
            const platform::ProfileSnapshot inner(Store, Sections);
            EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "A");
        }
        EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "Z");
        // Another file is read as it is, and so is a section the snapshot is not for.
        writeFile(environment.windowsDirectory() / "other.ini", "[Drive]\n0=Q\n");
        EXPECT_EQ(getPrivateProfileString("Drive", "0", "", "other.ini"), "Q");
        EXPECT_EQ(getPrivateProfileString("Notes", "0", "none", Store), "none");
    }
    // Two snapshots, one read each, and the read of the section of none.
    EXPECT_EQ(events.opens(environment.storePath()), 3);
    // The next pass sees the new store.
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "A");
}

TEST(ProfileFile, ASnapshotReadsTheFileItOpenedWhenItIsReplacedBeforeTheFirstRead)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n");
    // No read comes before the replacement here, so the constructor itself must take hold of the
    // file; opening it at the first read would give A.
    const platform::ProfileSnapshot snapshot(Store, Sections);
    const fs::path next = environment.windowsDirectory() / "next";
    writeFile(next, "[Drive]\n0=A\n");
    fs::rename(next, environment.storePath());
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), "Z");
}

TEST(ProfileFile, ASnapshotOfALargeStoreAnswersAsReadingItEachTimeWould)
{
    // Sections in another order than asked, headers and line ends of every
    // kind, across many chunks; notes between them that no one asks for.
    TempEnvironment environment;
    // Starts with the UTF-8 byte-order mark, which must not hide the line behind it. The loop then
    // makes a text of over 200,000 bytes, with Folder ahead of Drive although Drive is listed
    // first.
    std::string text = "\xEF\xBB\xBF; kept by hand\r\n";
    for (int note = 0; note < 3000; ++note) {
        text += "[Notes" + std::to_string(note) + "]\r";
        for (int key = 0; key < 10; ++key)
            text += "k" + std::to_string(key) + "=v\r\n";
        if (note == 1000)
            text += " [ folder ] x\n0 = \"/a b\"\r\n1=/c\r";
        // CR CR LF is a line end and an empty line, so key 1 still belongs to this section. The
        // second [drive] is a duplicate and is passed over, which is why key 2 gives "none" below.
        if (note == 2000)
            text += "[DRIVE]\r0=Z\r\r\n1=Y\n[drive]\n2=X\n";
    }
    environment.writeStore(text);
    const std::vector<std::pair<std::string, std::string>> reads = {
        {"Drive", "0"},   {"Folder", "0"}, {"Drive", "1"},  {"Drive", "2"},
        {"Options", "0"}, {"Folder", "1"}, {"Notes7", "k3"}};
    // Gathered while no snapshot exists, so these are plain reads of the file.
    std::vector<std::string> expected;
    for (const auto &[section, key] : reads)
        expected.push_back(getPrivateProfileString(section, key, "none", Store));
    // Pins the plain reads to known values, since comparing the two ways alone would let both be
    // wrong alike.
    EXPECT_EQ(expected, (std::vector<std::string>{"Z", "/a b", "Y", "none", "none", "/c", "v"}));
    const platform::ProfileSnapshot snapshot(Store, Sections);
    for (std::size_t read = 0; read < reads.size(); ++read)
        EXPECT_EQ(getPrivateProfileString(reads[read].first, reads[read].second, "none", Store),
                  expected[read])
            << reads[read].first << " " << reads[read].second;
}

TEST(ProfileFile, ASnapshotOfAMissingOrUnreadableFileAnswersAsReadingItWould)
{
    TempEnvironment environment;
    {
        const platform::ProfileSnapshot snapshot(Store, Sections);
        // The store appears only after the snapshot was made; for this pass the file stays
        // missing.
        environment.writeStore("[Drive]\n0=Z\n");
        EXPECT_EQ(getPrivateProfileString("Drive", "0", "none", Store), "none");
    }
    fs::remove(environment.storePath());
    fs::create_directories(environment.storePath());
    std::vector<std::string> reported;
    const platform::Reporter previous =
        platform::setReporter([&](std::string_view message) { reported.emplace_back(message); });
    {
        const platform::ProfileSnapshot snapshot(Store, Sections);
        EXPECT_EQ(getPrivateProfileString("Drive", "0", "none", Store), "none");
        EXPECT_EQ(getPrivateProfileString("Folder", "0", "", Store), "");
    }
    // Put back before the ASSERT below, which can leave the test early: the reporter refers to the
    // local `reported` and must not outlive it.
    platform::setReporter(previous);
    // Told once, as a run of reads meeting the same failure is.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(environment.storePath().string()), std::string::npos) << reported[0];
}

TEST(ProfileFile, ASnapshotReadsAUtf16StoreAsAReadDoes)
{
    TempEnvironment environment;
    // "[Drive]\r\n0=Z\r\n" in UTF-16LE after its byte-order mark.
    std::string bytes = "\xFF\xFE";
    // The text is ASCII, so each UTF-16LE unit is the character's byte and a zero byte: Z becomes
    // 5A 00. The braces make a string of two characters, which keeps the zero.
    for (const char c : std::string("[Drive]\r\n0=Z\r\n"))
        bytes += std::string{c, '\0'};
    environment.writeStore(bytes);
    const std::string read = getPrivateProfileString("Drive", "0", "", Store);
    const platform::ProfileSnapshot snapshot(Store, Sections);
    EXPECT_EQ(getPrivateProfileString("Drive", "0", "", Store), read);
    EXPECT_EQ(read, "Z");
}

TEST(ProfileFile, FirstWriteCreatesTheFoldersAndAPrivateFile)
{
    TempEnvironment environment;
    const fs::path deep = environment.root() / "a" / "b" / "windows";
    // Points the Windows directory at folders the test has not made, so the write has to create
    // the whole chain before the file.
    setenv("SORVANE_WINDIR", deep.c_str(), 1);
    ASSERT_TRUE(writePrivateProfileString("Drive", "0", "Z", Store));
    EXPECT_EQ(readFile(deep / Store), "[Drive]\n0=Z\n");
    EXPECT_EQ(permissionsOf(deep / Store), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ProfileFile, WriteKeepsTheModeAndLeavesNoTemporaryFile)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n");
    // Mode 0640 differs from the 0600 a newly created store gets, so a replacement that forgot to
    // copy the old mode would show.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(environment.storePath(), mode);
    ASSERT_TRUE(writePrivateProfileString("Drive", "1", "Y", Store));
    EXPECT_EQ(permissionsOf(environment.storePath()), mode);
    EXPECT_EQ(namesIn(environment.windowsDirectory()),
              (std::set<std::string>{"SORVTAB.ini", "SORVTAB.ini.lock"}));
}

TEST(ProfileFile, WriteGoesThroughASymbolicLinkToItsTarget)
{
    TempEnvironment environment;
    const fs::path target = environment.root() / "synced" / "real.ini";
    fs::create_directories(target.parent_path());
    writeFile(target, "[Drive]\n0=Z\n");
    fs::create_directories(environment.windowsDirectory());
    fs::create_symlink(target, environment.storePath());

    ASSERT_TRUE(writePrivateProfileString("Drive", "1", "Y", Store));
    // Renaming a temporary file over the link's own name would leave a regular file here and the
    // target unchanged.
    EXPECT_TRUE(fs::is_symlink(environment.storePath()));
    EXPECT_EQ(readFile(target), "[Drive]\n0=Z\n1=Y\n");
    EXPECT_EQ(getPrivateProfileString("Drive", "1", "", Store), "Y");
}

// Each setup makes one step fail in a way that no permission bit governs, so the
// test holds when run as root.
TEST(ProfileFile, FailedWriteReturnsFalseAndKeepsTheOldFile)
{
    // One way to make a write fail: the name is printed when a check fails, and setUp prepares a
    // fresh environment before anything is recorded.
    struct FailureCase
    {
        const char *name;
        std::function<void(const TempEnvironment &)> setUp;
    };
    const FailureCase cases[] = {
        {"Windows directory is a regular file",
         [](const TempEnvironment &environment) {
             writeFile(environment.windowsDirectory(), "not a folder");
         }},
        {"parent of the Windows directory is a regular file",
         [](const TempEnvironment &environment) {
             writeFile(environment.root() / "file", "not a folder");
             setenv("SORVANE_WINDIR", (environment.root() / "file" / "windows").c_str(), 1);
         }},
        {"lock file cannot be opened",
         [](const TempEnvironment &environment) {
             environment.writeStore("[Drive]\n0=Z\n");
             // A folder in the lock's place cannot be opened for writing. entriesBesideTheLock
             // leaves its name out, so only the store is compared.
             fs::create_directories(environment.storePath().string() + ".lock");
         }},
        {"store is a folder",
         [](const TempEnvironment &environment) {
             fs::create_directories(environment.storePath());
         }},
    };
    for (const FailureCase &row : cases) {
        TempEnvironment environment;
        row.setUp(environment);
        // Asked for after setUp, because a row may have moved the directory through
        // SORVANE_WINDIR. The names and the content are also recorded only now, so that they show
        // what the write alone changed.
        const fs::path folder = platform::windowsDirectory();
        const std::set<std::string> namesBefore = entriesBesideTheLock(folder);
        const std::string before = readFile(profilePath(Store));

        EXPECT_FALSE(writePrivateProfileString("Drive", "1", "Y", Store)) << row.name;
        EXPECT_EQ(readFile(profilePath(Store)), before) << row.name;
        EXPECT_EQ(entriesBesideTheLock(folder), namesBefore) << row.name;
    }
}

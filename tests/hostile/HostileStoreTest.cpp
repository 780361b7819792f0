/*
 * Runs store files in unusual shapes through reading, restoring and writing. Each entry of Stores
 * builds a text in which slot 0 is Z on a given folder, surrounded by or written in something
 * awkward. The test reads the slots, lets Form_Load start its commands under a recorder, then
 * writes slot 5 and reads again. The order matters: the restore must see slot 0 alone, before Q is
 * added.
 */
#include "platform/Utf16.h"
#include "restorer/Form1.h"
#include "store/Module1.h"
#include "tests/hostile/RunLine.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Module1;
using testing_support::RecordedStarts;
using testing_support::TempEnvironment;
using namespace std::string_literals;

namespace {

// A store file as something other than the manager left it. Every case holds
// slot 0 set to Z on `folder`; whatever else it holds must not change that.
struct HostileStore
{
    const char *name;
    // A function rather than a text, because the folder's path is known only once the test has
    // made its environment.
    std::function<std::string(const std::string &folder)> text;
};

std::string slotZero(const std::string &folder)
{
    return "[Drive]\n0=Z\n[Folder]\n0=" + folder + "\n";
}

std::string binaryJunk()
{
    std::mt19937 random(6);
    std::string junk(1 << 16, '\0');
    for (char &c : junk)
        c = char(random());
    return junk;
}

const HostileStore Stores[] = {
    {"binary junk after the slots",
     [](const std::string &f) {
         return slotZero(f) + binaryJunk();
     }},
    {"NUL bytes in names and values",
     [](const std::string &f) {
         // The s suffix keeps what follows each NUL; a plain literal would end at the first. The
         // test expects a value to stop there: slot 0 reads Z, slot 1 reads empty, and
         // "[Fol\0der]" does not count as the Folder section.
         return "[Drive]\n0=Z\0junk\n1=\0Y\n[Fol\0der]\n0=/elsewhere\n[Folder]\n0="s + f +
                "\0/etc\n"s;
     }},
    {"a 10 MB line",
     [](const std::string &f) {
         return "[Junk]\nlong=" + std::string(10 << 20, 'x') + "\n" + slotZero(f);
     }},
    {"100,000 unrelated sections",
     [](const std::string &f) {
         std::string text;
         // Each section has a key 0 too, so a lookup that ignored sections would return
         // "unrelated".
         for (int i = 0; i < 100000; ++i)
             text += "[section" + std::to_string(i) + "]\n0=unrelated\n";
         return text + slotZero(f);
     }},
    {"a byte-order mark",
     [](const std::string &f) {
         // The mark stands right before "[Drive]", so the first header is missed unless the mark
         // is skipped.
         return "\xEF\xBB\xBF" + slotZero(f);
     }},
    {"no newline at the end",
     [](const std::string &f) {
         return "[Drive]\n0=Z\n[Folder]\n0=" + f;
     }},
    {"CRLF line ends",
     [](const std::string &f) {
         return "[Drive]\r\n0=Z\r\n[Folder]\r\n0=" + f + "\r\n";
     }},
    {"lone CR line ends, as old Mac editors save",
     [](const std::string &f) {
         // Split at LF alone, this whole file would be a single line.
         return "[Drive]\r0=Z\r[Folder]\r0=" + f + "\r";
     }},
    {"CR CR LF line ends",
     [](const std::string &f) {
         // Dropping just one CR before the LF would leave "Z\r" as the letter.
         return "[Drive]\r\r\n0=Z\r\r\n[Folder]\r\r\n0=" + f + "\r\r\n";
     }},
    {"section headers without their closing bracket",
     [](const std::string &f) {
         return "[Drive\n0=Z\n[ Folder \n0=" + f + "\n";
     }},
    {"vertical tabs around names and values",
     [](const std::string &f) {
         return "\v[\vDrive\v]\n\v0\v=\vZ\v\n[Folder]\n0=\v" + f + "\v\n";
     }},
    {"UTF-16LE with its byte-order mark, as Notepad saves \"Unicode\"",
     [](const std::string &f) {
         // The mark is put in front as raw bytes, outside the text that gets converted.
         return "\xFF\xFE" +
                platform::utf8ToUtf16Le("[Drive]\r\n0=Z\r\n[Folder]\r\n0=" + f + "\r\n");
     }},
};

std::vector<std::string> driveValues()
{
    std::vector<std::string> values;
    for (std::int16_t slot = 0; slot < SlotCount; ++slot)
        values.push_back(GetIniValue(DriveSection, SlotKey(slot)));
    return values;
}

} // namespace

TEST(HostileStore, ReadsItsSlotsRestoresThemAndTakesAWriteWithoutHarm)
{
    for (const HostileStore &store : Stores) {
        SCOPED_TRACE(store.name);
        TempEnvironment environment;
        const fs::path folder = environment.root() / "data";
        fs::create_directories(folder);
        environment.writeStore(store.text(folder.string()));

        // Slots other than 0 must read as empty, so nothing from the surrounding text may pass for
        // a drive.
        std::vector<std::string> expected(SlotCount, "");
        expected[0] = "Z";
        EXPECT_EQ(driveValues(), expected);
        EXPECT_EQ(GetIniValue(FolderSection, "0"), folder.string());

        {
            // The block ends the recording before the write below. Comparing the whole list also
            // proves that no second command was started.
            RecordedStarts starts;
            Form1::Form_Load();
            EXPECT_EQ(starts.lines(),
                      std::vector<std::string>{"command.com /c SUBST Z: " + folder.string()});
        }

        // The manager's write lands beside whatever the file holds and harms none of it.
        EXPECT_NE(SetIniValue(DriveSection, "5", "Q"), 0);
        expected[5] = "Q";
        EXPECT_EQ(driveValues(), expected);
        EXPECT_EQ(GetIniValue(FolderSection, "0"), folder.string());
        // The lock file stays behind after a write; anything beyond these two paths would be a
        // leftover.
        const std::set<fs::path> written = {environment.storePath(),
                                            environment.storePath().string() + ".lock"};
        EXPECT_EQ(testing_support::tree(environment.windowsDirectory()), written);
    }
}

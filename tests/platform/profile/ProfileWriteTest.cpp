/*
 * Checks that writing one value into a profile changes exactly the bytes it should and that the
 * value reads back. The golden table drives the file-level call against a store in a temporary
 * environment and compares the result with a reference file. The refusal table sends bad entries
 * through both setProfileValue, which works on a string, and writePrivateProfileString, which
 * works on the store. The last test stays in memory and crosses texts, targets and values.
 */
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/ProfileFile.h"
#include "platform/profile/ProfileFormat.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using platform::findProfileValue;
using platform::getPrivateProfileString;
using platform::setProfileValue;
using platform::writePrivateProfileString;
using testing_support::readFile;
using testing_support::TempEnvironment;

namespace {

const std::filesystem::path DataFolder = std::filesystem::path(SORVANE_TEST_DATA) / "profile";

// One golden case: tests/data/profile/<name>.ini (absent for a missing store) is
// the store before the write, <name>.ref its exact bytes after it.
struct GoldenCase
{
    const char *name;
    const char *section;
    const char *key;
    // A C string ends at its first NUL, so a row here cannot carry one; Entry uses std::string for
    // that.
    const char *value;
};

const GoldenCase GoldenCases[] = {
    {"replace_in_middle", "drive", "1", "W"},
    {"new_key_after_last_key_line", "Drive", "3", "X"},
    {"new_section_without_final_newline", "Folder", "0", "/data"},
    {"new_section_after_comment", "Other", "k", "v"},
    {"crlf_new_key", "Drive", "1", "Y"},
    {"crlf_new_section", "Folder", "0", "/data"},
    {"value_needing_quotes", "Folder", "0", " /my folder "},
    {"empty_value", "Drive", "1", ""},
    {"first_write_into_missing_file", "Drive", "0", "Z"},
    {"byte_order_mark", "Drive", "1", "Y"},
    {"duplicate_section", "Drive", "5", "X"},
    {"lone_cr_new_key", "Drive", "1", "Y"},
    {"cr_cr_lf_new_key", "Drive", "1", "Y"},
    {"unclosed_section_header", "Drive", "1", "Y"},
    {"vertical_tab_blanks", "Drive", "0", "Y"},
    {"value_ending_in_vertical_tab", "Folder", "0", "/b\v"},
    {"utf16le_new_key", "Drive", "1", "Y"},
    {"utf16le_new_section", "Folder", "0", "/home/ユーザー/データ 𠮷"},
    {"byte_order_mark_only", "Drive", "0", "Z"},
    {"utf16le_byte_order_mark_only", "Drive", "0", "Z"},
};

struct Entry
{
    std::string section;
    std::string key;
    std::string value;
};

struct Refusal
{
    const char *name;
    Entry entry;
};

const Refusal Refusals[] = {
    {"CR in section", {"Dr\rive", "0", "Z"}},
    {"LF in section", {"Drive\n[x", "0", "Z"}},
    {"NUL in section", {std::string("Dri\0ve", 6), "0", "Z"}},
    {"CR in key", {"Drive", "0\r", "Z"}},
    {"LF in key", {"Drive", "0\n1", "Z"}},
    {"NUL in key", {"Drive", std::string("0\0", 2), "Z"}},
    {"CR in value", {"Drive", "0", "Z\r"}},
    {"LF in value", {"Drive", "0", "Y\n[Drive]\n0=Q"}},
    {"NUL in value", {"Drive", "0", std::string("Z\0Q", 3)}},
    {"empty section", {"", "0", "Z"}},
    {"blank section", {" \t", "0", "Z"}},
    {"empty key", {"Drive", "", "Z"}},
    {"blank key", {"Drive", "  ", "Z"}},
    {"key holding an equals sign", {"Drive", "a=b", "Z"}},
    {"key starting with a bracket", {"Drive", "[0", "Z"}},
    {"key starting with a semicolon", {"Drive", " ;0", "Z"}},
    {"section holding a bracket", {"Dri]ve", "0", "Z"}},
};

std::string fixture(const std::string &name)
{
    return readFile(DataFolder / name);
}

} // namespace

TEST(ProfileWrite, GoldenFilesByteForByte)
{
    for (const GoldenCase &row : GoldenCases) {
        TempEnvironment environment;
        const std::filesystem::path input = DataFolder / (std::string(row.name) + ".ini");
        if (std::filesystem::exists(input))
            environment.writeStore(readFile(input));
        EXPECT_TRUE(writePrivateProfileString(row.section, row.key, row.value, "SORVTAB.ini"))
            << row.name;
        EXPECT_EQ(environment.readStore(), fixture(std::string(row.name) + ".ref")) << row.name;
        // The default "?" equals no value in the table, so a lost key shows as a mismatch even in
        // the empty_value row, where a default of "" would hide it.
        EXPECT_EQ(getPrivateProfileString(row.section, row.key, "?", "SORVTAB.ini"), row.value)
            << row.name;
    }
}

TEST(ProfileWrite, RefusesTextThatCannotBeReadBackAndKeepsTheFile)
{
    const std::string before = "[Drive]\n0=Z\n[Folder]\n0=/data\n";
    for (const Refusal &row : Refusals) {
        const Entry &entry = row.entry;
        // A refusal shows as nullopt from the string function and as false from the file function.
        EXPECT_EQ(setProfileValue(before, entry.section, entry.key, entry.value), std::nullopt)
            << row.name;

        TempEnvironment environment;
        environment.writeStore(before);
        EXPECT_FALSE(
            writePrivateProfileString(entry.section, entry.key, entry.value, "SORVTAB.ini"))
            << row.name;
        EXPECT_EQ(environment.readStore(), before) << row.name;
    }
}

TEST(ProfileWrite, BlanksAroundSectionAndKeyAreDropped)
{
    // " Drive " has to match the existing [Drive], otherwise a second section would appear, and
    // "\t1 " is stored as 1 after the last key line. Starting from an empty text, the header is
    // the first line, with no blank line before it.
    EXPECT_EQ(setProfileValue("[Drive]\n0=Z\n", " Drive ", "\t1 ", "Y"), "[Drive]\n0=Z\n1=Y\n");
    EXPECT_EQ(setProfileValue("", " New ", " k ", "v"), "[New]\nk=v\n");
}

// Every accepted write reads back exactly, and nothing else changes, whatever
// the value, the shape of the text and where the key lands.
TEST(ProfileWrite, EveryWriteReadsBackAndLeavesTheRestAlone)
{
    const std::vector<std::string> values = {
        "",
        " ",
        "  lead",
        "trail\t",
        "\"x\"",
        "'x'",
        "\"",
        "'",
        "\"x'",
        "\"\"",
        " \"x\" ",
        ";x",
        "=",
        "a=b",
        "[x]",
        "x]",
        "/データ/写真",
        "C:\\DIR\\",
        "\\\\srv",
        "a ; comment",
        "\xEF\xBB\xBF",
        std::string(5000, 'v'),
    };
    // The texts vary line ends, section order and what surrounds the keys. Where the last line has
    // no newline, adding Folder/1 must end that line first: joined to it, the new key would turn
    // 0=/a into a longer value, which the Folder/0 probe would catch.
    const std::vector<std::pair<const char *, std::string>> texts = {
        {"lf", "[Drive]\n0=Z\n1=Y\n\n; note\n[Folder]\n0=/a\n1=/b\n"},
        {"crlf", "[Drive]\r\n0=Z\r\n1=Y\r\n[Folder]\r\n0=/a\r\n"},
        {"no final newline", "[Drive]\n0=Z\n[Folder]\n0=/a"},
        {"lone CR at the end", "[Drive]\n0=Z\n[Folder]\n0=/a\r"},
        {"byte-order mark", "\xEF\xBB\xBF[Drive]\n0=Z\n[Folder]\n0=/a\n"},
        {"duplicate section", "[Drive]\n0=Z\n[Folder]\n0=/a\n[drive]\n1=Q\n"},
        {"key before any section", "1=Q\n[Drive]\n0=Z\n[Folder]\n0=/a\n"},
        {"empty", ""},
    };
    // One target takes different routes in different texts: Folder/1 is replaced in "lf", added to
    // its section in "crlf", and needs a new section in "empty".
    const std::vector<std::pair<std::string, std::string>> targets = {
        {"Drive", "0"}, {"Drive", "1"}, {"Folder", "1"}, {"New", "0"}};
    // Folder/0 is not among the targets, so it is compared after every write.
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"Drive", "0"}, {"Drive", "1"}, {"Folder", "0"}, {"Folder", "1"}, {"New", "0"}};

    // 8 texts, 4 targets and 22 values make 704 writes, each followed by 4 probes, since every
    // target is also one of the 5 probes.
    for (const auto &[textName, text] : texts) {
        for (const auto &[section, key] : targets) {
            for (const std::string &value : values) {
                const std::string where = std::string(textName) + ", " + section + "/" + key +
                                          ", value [" + value.substr(0, 20) + "]";
                const std::optional<std::string> written =
                    setProfileValue(text, section, key, value);
                // ASSERT rather than EXPECT, because the next lines dereference the optional.
                ASSERT_TRUE(written) << where;
                EXPECT_EQ(findProfileValue(*written, section, key), value) << where;
                for (const auto &[otherSection, otherKey] : probes) {
                    if (otherSection == section && otherKey == key)
                        continue;
                    EXPECT_EQ(findProfileValue(*written, otherSection, otherKey),
                              findProfileValue(text, otherSection, otherKey))
                        << where << ", probe " << otherSection << "/" << otherKey;
                }
            }
        }
    }
}

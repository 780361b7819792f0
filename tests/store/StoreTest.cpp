/*
 * Exercises the store's basic reads and writes on a real file in a temporary environment. Results
 * are compared both as single values and as the whole file, since the order of sections and the
 * lines left behind are part of the expected behaviour.
 */
#include "store/Module1.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace Module1;
using testing_support::TempEnvironment;

TEST(SlotKey, IsTheNumberInDecimalDigits)
{
    EXPECT_EQ(SlotKey(0), "0");
    EXPECT_EQ(SlotKey(9), "9");
    EXPECT_EQ(SlotKey(10), "10");
}

TEST(Store, MissingFileReadsEveryValueAsEmpty)
{
    TempEnvironment environment;
    for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
        EXPECT_EQ(GetIniValue(DriveSection, SlotKey(slot)), "");
        EXPECT_EQ(GetIniValue(FolderSection, SlotKey(slot)), "");
    }
}

// The sections appear in the order in which they were first written.
TEST(Store, FirstCreateWritesANewFileWithTheDriveSectionFirst)
{
    TempEnvironment environment;
    EXPECT_NE(SetIniValue(DriveSection, "3", "Y"), 0);
    EXPECT_NE(SetIniValue(FolderSection, "3", "/srv/archive"), 0);
    EXPECT_EQ(environment.readStore(), "[Drive]\n3=Y\n[Folder]\n3=/srv/archive\n");
}

// Clearing writes an empty value and keeps the line, so key 1 still stands in both sections but
// reads like a key that was never set.
TEST(Store, ClearingKeepsTheKeyLinesAndReadsAsUnset)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n1=X\n[Folder]\n0=/data\n1=/old\n");
    SetIniValue(DriveSection, "1", "");
    SetIniValue(FolderSection, "1", "");
    EXPECT_EQ(environment.readStore(), "[Drive]\n0=Z\n1=\n[Folder]\n0=/data\n1=\n");
    EXPECT_EQ(GetIniValue(DriveSection, "1"), "");
    EXPECT_EQ(GetIniValue(DriveSection, "0"), "Z");
}

TEST(Store, ValuesComeBackExactlyAsWritten)
{
    TempEnvironment environment;
    // At 4001 characters this would show a read that cuts values at a fixed buffer size.
    const std::string longFolder = "/" + std::string(4000, 'd');
    for (const std::string &value :
         {std::string(" Z "), std::string("\"q\""), longFolder, std::string("/データ/写真"),
          std::string("z:"), std::string()}) {
        ASSERT_NE(SetIniValue(FolderSection, "5", value), 0) << value;
        EXPECT_EQ(GetIniValue(FolderSection, "5"), value);
    }
}

TEST(Store, AValueThatWouldInjectLinesIsRefusedAndChangesNothing)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n");
    // Written as it is, this value would add a second [Drive] section with 0=Q. The store refuses
    // it with 0 and leaves the file alone.
    EXPECT_EQ(SetIniValue(DriveSection, "1", "Y\n[Drive]\n0=Q"), 0);
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "a".
    EXPECT_EQ(SetIniValue(FolderSection, "1", std::string("a\0b", 3)), 0);
    EXPECT_EQ(environment.readStore(), "[Drive]\n0=Z\n");
}

TEST(Store, AWriteThePlatformRefusesReturnsZero)
{
    TempEnvironment environment;
    // A regular file where the Windows directory should be: no one, root included,
    // can create the store inside it.
    testing_support::writeFile(environment.windowsDirectory(), "not a folder");
    // Failure shows as the return value 0, and the read that follows gives an empty string instead
    // of an error.
    EXPECT_EQ(SetIniValue(DriveSection, "0", "Z"), 0);
    EXPECT_EQ(GetIniValue(DriveSection, "0"), "");
    EXPECT_EQ(testing_support::readFile(environment.windowsDirectory()), "not a folder");
}

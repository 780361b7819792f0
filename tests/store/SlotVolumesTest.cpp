/*
 * Covers the volume and the path inside it that the store keeps for a slot, as two values in the
 * volumes section. The tests write them through SetIniValue, SetSlotVolume or the raw store text,
 * and read them back through GetSlotVolume or as the whole file, so that stray lines show up too.
 */
#include "store/SlotVolumes.h"
#include "store/Module1.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Module1;
using testing_support::TempEnvironment;

TEST(SlotVolumes, KeysAreAWordAndTheSlotKey)
{
    EXPECT_EQ(VolumeKey(0), "Volume0");
    EXPECT_EQ(InsideKey(9), "Inside9");
}

TEST(SlotVolumes, ValuesOfAnyFolderNameComeBackAsWritten)
{
    TempEnvironment environment;
    // Chosen to upset an INI parser: equals signs, a section header, a semicolon, outer blanks,
    // quotes, control characters and bytes that are not UTF-8. All go to slot 4, so each pair also
    // has to replace the one before.
    const platform::VolumePlace places[] = {
        {"UUID=1b2c3d4e-0000-4000-8000-00000000abcd", "/photos/2024"},
        {"UUID=ABCD-1234", "/a=b/[Drive]/;not a comment"},
        {"  //server/share  ", "  /leading and trailing blanks  "},
        {"\"srv:/quoted\"", "/\"quoted\""},
        {"you@host:/srv", std::string("/control\x01\x1f\x7f\tchars")},
        {"UUID=x", "/\xff\xfe not UTF-8"},
    };
    for (const platform::VolumePlace &place : places) {
        ASSERT_NE(SetIniValue(VolumesSection, VolumeKey(4), place.volume), 0) << place.volume;
        ASSERT_NE(SetIniValue(VolumesSection, InsideKey(4), place.inside), 0) << place.inside;
        EXPECT_EQ(GetSlotVolume(4), place) << place.inside;
    }
}

TEST(SlotVolumes, ClearingEmptiesOnlyTheSlotsOwnValuesAndAddsNothingWhereThereAreNone)
{
    TempEnvironment environment;
    const std::string untouched = "[Drive]\n2=Z\n[Folder]\n2=/media/you/DISK/a\n";
    environment.writeStore(untouched);
    ClearSlotVolume(2);
    EXPECT_EQ(environment.readStore(), untouched);

    environment.writeStore(untouched + "[Volumes]\nVolume1=UUID=keep\nInside1=/keep\n"
                                       "Volume2=UUID=gone\nInside2=/a\n");
    // The lines of slot 2 stay with empty values, and slot 1 keeps its own.
    ClearSlotVolume(2);
    EXPECT_EQ(environment.readStore(), untouched + "[Volumes]\nVolume1=UUID=keep\nInside1=/keep\n"
                                                   "Volume2=\nInside2=\n");
    EXPECT_EQ(GetSlotVolume(2), platform::VolumePlace());
}

TEST(SlotVolumes, AFolderOnAVolumeThatStaysKeepsNothingAndDropsWhatWasKept)
{
    TempEnvironment environment;
    const std::string folder = environment.root().string();
    environment.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + folder + "\n");
    // With nothing to remember, the call must not even add an empty section.
    SetSlotVolume(0, folder);
    EXPECT_EQ(environment.readStore(), "[Drive]\n0=Z\n[Folder]\n0=" + folder + "\n");

    // Values left from an earlier mapping would find another folder one day.
    environment.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + folder +
                           "\n[Volumes]\nVolume0=UUID=old\nInside0=/old\n");
    SetSlotVolume(0, folder);
    EXPECT_EQ(GetSlotVolume(0), platform::VolumePlace());
}

TEST(SlotVolumes, APassReadsWhatTheStoreKeptWhenItBegan)
{
    // A pass's snapshot answers [Volumes] too: a store renamed over it halfway
    // never gives one slot the volume of another version.
    TempEnvironment environment;
    environment.writeStore("[Volumes]\nVolume3=UUID=old\nInside3=/a\n");
    // From here on, reads are answered from the text as it stood at this point, for as long as the
    // object lives.
    const StoreSnapshot store;
    EXPECT_EQ(GetIniValue(VolumesSection, VolumeKey(3)), "UUID=old");
    const std::filesystem::path next = environment.windowsDirectory() / "next";
    testing_support::writeFile(next, "[Volumes]\nVolume3=UUID=new\nInside3=/b\n");
    std::filesystem::rename(next, environment.storePath());
    // Both halves must come from the old text; "UUID=old" beside "/b" would name a folder neither
    // version had.
    EXPECT_EQ(GetSlotVolume(3), (platform::VolumePlace{"UUID=old", "/a"}));
}

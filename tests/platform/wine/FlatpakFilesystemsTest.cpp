/*
 * Checks which folders a Flatpak app may see, given the filesystems lists of its metadata and
 * overrides. In the table-driven part, each layer's string goes through parseFilesystems, the
 * results are added in order to one FlatpakFilesystems, and maySee is asked about a single folder
 * against a fixed set of user folders. The other tests hand text straight to the parsers for list
 * items, key files and the user-dirs file, and compare the parsed values. The paths are literals,
 * and the tests create no folders for them.
 */
#include "platform/wine/FlatpakFilesystems.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::wine::FilesystemEntry;
using platform::wine::FlatpakFilesystems;
using platform::wine::FlatpakFolders;

namespace platform::wine {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// FilesystemEntry. A failed comparison then shows an entry as a list would spell it: {"home",
// false} prints as !home.
void PrintTo(const FilesystemEntry &entry, std::ostream *out)
{
    *out << (entry.shared ? "" : "!") << entry.name;
}

} // namespace platform::wine

namespace {

// The row TheAppsOwnFolder spells this id out in its path, so the two must change together.
const char *const App = "com.usebottles.bottles";

FlatpakFolders folders()
{
    FlatpakFolders folders;
    folders.home = "/home/u";
    folders.configHome = "/home/u/.config";
    folders.dataHome = "/home/u/.local/share";
    folders.cacheHome = "/home/u/.cache";
    folders.runtime = "/run/user/1000";
    // Two rows depend on this map: DESKTOP is the home folder itself, for XdgFolderSetToHome, and
    // there is no VIDEOS, for XdgUnknownUserFolder.
    folders.userDirs = {
        {"MUSIC", "/home/u/Music"}, {"DOWNLOAD", "/home/u/Downloads"}, {"DESKTOP", "/home/u"}};
    return folders;
}

// Layers are the "filesystems" values of the metadata and the overrides, in
// the order Flatpak lays them.
struct SeeRow
{
    // Becomes part of the GoogleTest name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // One string per layer. An empty string is a layer that says nothing, used to put a later one
    // at its place.
    std::vector<const char *> layers;
    const char *folder;
    bool seen;
};

// Grants match whole path components: ~/Games covers /home/u/Games/Albums but not
// /home/u/GamesOld. A negation removes the entry of the same name and carves nothing out of a
// wider one: after "home" and then "!~/Music" the home entry still stands, so /home/u/Music is
// seen, while "home" and then "!home" hides it. An xdg folder that is the home folder itself
// grants nothing, or xdg-desktop would open all of /home/u here.
const SeeRow SeeRows[] = {
    {"NothingShared", {""}, "/home/u/Music", false},
    {"TheAppsOwnFolder", {""}, "/home/u/.var/app/com.usebottles.bottles/data/x", true},
    {"AnotherAppsFolder", {""}, "/home/u/.var/app/org.example.Other/data", false},
    {"Home", {"home;"}, "/home/u/Music", true},
    {"HomeReadOnly", {"home:ro"}, "/home/u/Music", true},
    {"HomeIsNotOutside", {"home"}, "/mnt/data", false},
    {"HomeSubfolder", {"~/Games"}, "/home/u/Games/Albums", true},
    {"HomeSubfolderWithSlash", {"~/Games/"}, "/home/u/Games", true},
    {"APrefixOfANameIsNoFolder", {"~/Games"}, "/home/u/GamesOld", false},
    {"Absolute", {"/mnt/data:rw"}, "/mnt/data/music", true},
    {"AbsoluteCreate", {"/mnt/data:create"}, "/mnt/data", true},
    {"ReservedAbsolute", {"/usr/share"}, "/usr/share/fonts", false},
    {"XdgMusic", {"xdg-download;xdg-music"}, "/home/u/Music/Albums", true},
    {"XdgMusicSubfolder", {"xdg-music/Albums"}, "/home/u/Music/Albums/One", true},
    {"XdgMusicOtherSubfolder", {"xdg-music/Albums"}, "/home/u/Music/Singles", false},
    {"XdgUnknownUserFolder", {"xdg-videos"}, "/home/u/Videos", false},
    {"XdgFolderSetToHome", {"xdg-desktop"}, "/home/u/Music", false},
    {"XdgData", {"xdg-data/Steam"}, "/home/u/.local/share/Steam/common", true},
    {"XdgRun", {"xdg-run/gvfs"}, "/run/user/1000/gvfs/smb", true},
    {"HostMedia", {"host"}, "/media/u/USB", true},
    {"HostRunMedia", {"host"}, "/run/media/u/USB", true},
    {"HostHome", {"host"}, "/home/u/Music", true},
    {"HostLeavesUsr", {"host"}, "/usr/share", false},
    {"HostLeavesTmp", {"host"}, "/tmp/x", false},
    {"HostLeavesTheRoot", {"host"}, "/", false},
    {"HostOsIsElsewhere", {"host-os;host-etc"}, "/usr/share", false},
    {"UserOverrideTakesHomeAway", {"home", "", "", "!home"}, "/home/u/Music", false},
    {"SystemOverrideGivesIt", {"", "", "/mnt/data"}, "/mnt/data/x", true},
    {"LaterGrantWins", {"!home", "home"}, "/home/u/Music", true},
    {"ANegationTakesOnlyItsName", {"home", "!~/Music"}, "/home/u/Music", true},
    {"NegatedInTheSameLayer", {"~/Music;!~/Music"}, "/home/u/Music", false},
    {"UnknownNamesGiveNothing", {"nonsense;xdg-;xdg-musicx;relative/x"}, "/home/u/Music", false},
    {"ATildeAloneIsHome", {"~"}, "/home/u/Music", true},
    {"EscapedSeparator", {"/mnt/a\\;b"}, "/mnt/a;b/x", true},
    {"EscapedBlank", {"/mnt/a\\sb"}, "/mnt/a b", true},
};

class FlatpakSee : public ::testing::TestWithParam<SeeRow>
{};

} // namespace

TEST_P(FlatpakSee, Folder)
{
    const SeeRow &row = GetParam();
    FlatpakFilesystems filesystems;
    // The order of adding decides the result: UserOverrideTakesHomeAway with its layers reversed
    // would end in a grant, as LaterGrantWins does.
    for (const char *layer : row.layers)
        filesystems.add(platform::wine::parseFilesystems(layer));
    // The app id matters even with no grants, because an app sees its own folder below ~/.var/app
    // but not that of another app.
    EXPECT_EQ(filesystems.maySee(row.folder, App, folders()), row.seen) << row.folder;
}

INSTANTIATE_TEST_SUITE_P(Rows, FlatpakSee, ::testing::ValuesIn(SeeRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FlatpakFilesystems, ListItemsKeepTheirNegationAndLoseTheirMode)
{
    EXPECT_EQ(platform::wine::parseFilesystems("home;!xdg-music:ro;;/a\\;b/:create;!;~/x\\\\y"),
              (std::vector<FilesystemEntry>{
                  {"home", true}, {"xdg-music", false}, {"/a;b", true}, {"~/x\\y", true}}));
}

TEST(FlatpakFilesystems, KeyFileValues)
{
    // Surrounds the wanted line with near misses: the same key in another group, in a comment,
    // with a locale suffix and in another case. The two Context headers end in a carriage return
    // and in a blank, and both must still open the group.
    const std::string metadata = "[Application]\n"
                                 "name=com.usebottles.bottles\n"
                                 "filesystems=wrong-group\n"
                                 "\n"
                                 "# filesystems=comment\n"
                                 "[Context]\r\n"
                                 "shared=network;ipc;\n"
                                 "filesystems[ja]=localised\n"
                                 "Filesystems=other-case\n"
                                 "filesystems = xdg-download;!home;\n"
                                 "[Context] \n"
                                 "sockets=x11;\n";
    // Blanks around the equals sign go, but the value keeps its last semicolon, since splitting is
    // left to parseFilesystems.
    EXPECT_EQ(platform::wine::keyFileValue(metadata, "Context", "filesystems"),
              "xdg-download;!home;");
    EXPECT_EQ(platform::wine::keyFileValue(metadata, "Context", "sockets"), "x11;")
        << "a group given twice is one group";
    // An absent key gives nullopt, which a caller can tell from a key with an empty value.
    EXPECT_EQ(platform::wine::keyFileValue(metadata, "Context", "devices"), std::nullopt);
    EXPECT_EQ(platform::wine::keyFileValue("[Context]\nfilesystems=a\nfilesystems=b\n", "Context",
                                           "filesystems"),
              "b")
        << "the last of a key counts";
    EXPECT_EQ(platform::wine::keyFileValue("filesystems=a\n", "Context", "filesystems"),
              std::nullopt)
        << "a key before any group is in none";
}

TEST(FlatpakFilesystems, UserDirs)
{
    // The last three lines must be dropped: two paths are relative, and $HOMEX is another variable
    // that merely starts like $HOME. A bare $HOME is accepted as the home folder.
    const std::string text = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                             "XDG_MUSIC_DIR=\"$HOME/Musik/\"\n"
                             "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
                             "XDG_VIDEOS_DIR=\"$HOME\"\n"
                             "XDG_PICTURES_DIR=relative\n"
                             "XDG_TEMPLATES_DIR=\"Templates\"\n"
                             "XDG_PUBLICSHARE_DIR=\"$HOMEX/Public\"\n";
    // The slash after Musik is expected to stay, and it counts: std::filesystem::path compares
    // /home/u/Musik/ and /home/u/Musik as different.
    EXPECT_EQ(platform::wine::parseUserDirs(text, "/home/u"),
              (std::map<std::string, fs::path>{{"DESKTOP", "/home/u/Desktop"},
                                               {"MUSIC", "/home/u/Musik/"},
                                               {"DOWNLOAD", "/srv/downloads"},
                                               {"VIDEOS", "/home/u"}}));
}

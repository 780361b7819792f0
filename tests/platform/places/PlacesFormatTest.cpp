#include "platform/PlatformError.h"
#include "platform/places/GtkBookmarks.h"
#include "platform/places/KdePlaces.h"

#include <gtest/gtest.h>
#include <optional>

using platform::Place;

namespace {

const Place Z{'Z', "/run/user/1000/sorvane/drives/Z:", "Z: 作業 フォルダ"};
const Place Y{'Y', "/run/user/1000/sorvane/drives/Y:", "Y: archive"};

const std::string ZLine = "file:///run/user/1000/sorvane/drives/Z: Z: 作業 フォルダ";
const std::string YLine = "file:///run/user/1000/sorvane/drives/Y: Y: archive";

struct LineCase
{
    const char *name;
    std::string line;
    std::optional<char> letter;
};

struct EditCase
{
    const char *name;
    std::string text;
    std::vector<Place> places;
    std::string expected;
};

} // namespace

TEST(GtkBookmarks, SorvanesLinesAreTheDriveLinksLabelledWithTheirLetter)
{
    const LineCase cases[] = {
        {"ours", ZLine, 'Z'},
        {"ours with the colon encoded", "file:///x/drives/Q%3A Q: data", 'Q'},
        {"ours from another drives folder", "file:///tmp/sorvane-0/drives/A: A: a", 'A'},
        {"the user's bookmark of the link, own label", "file:///x/drives/Z: my drive", {}},
        {"the user's bookmark of the link, no label", "file:///x/drives/Z:", {}},
        {"label of another letter", "file:///x/drives/Z: Y: data", {}},
        {"lower-case link, as Wine's", "file:///x/dosdevices/z: z: data", {}},
        {"a folder", "file:///home/me/Music Music", {}},
        {"not a file URI", "sftp://host/Z: Z: remote", {}},
        {"empty line", "", {}},
    };
    for (const LineCase &row : cases)
        EXPECT_EQ(platform::sorvaneBookmarkLetter(row.line), row.letter) << row.name;
}

TEST(GtkBookmarks, OnlySorvanesLinesChangeAndEveryOtherByteStays)
{
    const std::string user = "file:///home/me/Music Music\r\n\nfile:///srv\n";
    const EditCase cases[] = {
        {"empty file, one place", "", {Z}, ZLine + "\n"},
        {"empty file, no place", "", {}, ""},
        {"the user's lines, a place appended", user, {Z}, user + ZLine + "\n"},
        {"no final newline stays without", "file:///srv srv", {Z}, "file:///srv srv\n" + ZLine},
        {"no final newline, ours removed", "file:///srv srv\n" + ZLine, {}, "file:///srv srv"},
        {"ours updated where it stands",
         "file:///a a\nfile:///old/drives/Z: Z: old\nfile:///b b\n",
         {Z},
         "file:///a a\n" + ZLine + "\nfile:///b b\n"},
        {"stale ones removed, a duplicate too",
         YLine + "\nfile:///a a\n" + ZLine + "\n" + ZLine + "\n",
         {Z},
         "file:///a a\n" + ZLine + "\n"},
        {"new places in their order",
         "file:///a a\n",
         {Y, Z},
         "file:///a a\n" + YLine + "\n" + ZLine + "\n"},
        {"the user's bookmark of the link stays",
         "file:///run/user/1000/sorvane/drives/Z: mine\n",
         {},
         "file:///run/user/1000/sorvane/drives/Z: mine\n"},
    };
    for (const EditCase &row : cases)
        EXPECT_EQ(platform::gtkBookmarksWith(row.text, row.places), row.expected) << row.name;
}

TEST(GtkBookmarks, TheTargetIsEncodedAndTheNameKeptOnOneLine)
{
    const Place odd{'Q', "/tmp/a b/%#?/Q:", platform::placeName('Q', "/data/line\nbreak")};
    EXPECT_EQ(platform::gtkBookmarksWith("", {odd}),
              "file:///tmp/a%20b/%25%23%3F/Q: Q: line?break\n");
    EXPECT_EQ(platform::placeName('Z', "/"), "Z: /");
    EXPECT_EQ(platform::placeName('Z', "/srv/data/"), "Z: data");
    EXPECT_EQ(platform::placeName('Z', "/home/me/作業 フォルダ"), "Z: 作業 フォルダ");
}

namespace {

const std::string KdeHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n"
    "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
    "xmlns:kdepriv=\"http://www.kde.org/kdepriv\">\n";
const std::string KdeHome = " <bookmark href=\"file:///home/me\">\n  <title>Home</title>\n"
                            "  <info>\n   <metadata owner=\"http://www.kde.org\">\n"
                            "    <ID>1700000000/0</ID>\n   </metadata>\n  </info>\n </bookmark>\n";
const std::string KdeTail = "</xbel>\n";

std::string kdeBookmark(const Place &place)
{
    return " <bookmark href=\"file://" + place.link.string() + "\"><title>" + place.name +
           "</title><info><metadata owner=\"http://freedesktop.org\"><bookmark:icon "
           "name=\"drive-harddisk\"/></metadata><metadata owner=\"http://www.kde.org\"><ID>"
           "org.sorvane.Sorvane/" +
           place.letter + "</ID></metadata></info></bookmark>\n";
}

} // namespace

TEST(KdePlaces, OnlySorvanesBookmarksChangeAndEverythingElseStays)
{
    const std::string user = KdeHead + " <!-- kept -->\n" + KdeHome + " <separator/>\n";
    const EditCase cases[] = {
        {"a place appended, indented as the file is",
         user + KdeTail,
         {Z},
         user + kdeBookmark(Z) + KdeTail},
        {"ours removed with its blank", user + kdeBookmark(Z) + KdeTail, {}, user + KdeTail},
        {"stale ones go, live ones stay where they stand",
         KdeHead + kdeBookmark(Y) + kdeBookmark(Z) + KdeHome + KdeTail,
         {Z},
         KdeHead + kdeBookmark(Z) + KdeHome + KdeTail},
        {"nothing of ours: the bytes stay, escapes too",
         KdeHead + " <bookmark href=\"file:///a\"><title>it&apos;s</title></bookmark>\n" + KdeTail,
         {},
         KdeHead + " <bookmark href=\"file:///a\"><title>it&apos;s</title></bookmark>\n" + KdeTail},
        {"no final newline", user + "</xbel>", {Z}, user + kdeBookmark(Z) + "</xbel>"},
        {"the namespace of the icon added when missing",
         "<xbel>\n</xbel>",
         {Z},
         "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">" +
             kdeBookmark(Z).substr(1) + "</xbel>"},
    };
    for (const EditCase &row : cases)
        EXPECT_EQ(platform::kdePlacesWith(row.text, row.places), row.expected) << row.name;
}

TEST(KdePlaces, ATitleRenamedOrATargetMovedIsSetBack)
{
    const std::string moved =
        KdeHead +
        " <bookmark href=\"file:///old/Z:\"><title>renamed</title><info>"
        "<metadata owner=\"http://www.kde.org\"><ID>org.sorvane.Sorvane/Z</ID>"
        "<IsHidden>true</IsHidden></metadata></info></bookmark>\n" +
        KdeTail;
    const std::string expected = KdeHead + " <bookmark href=\"file://" + Z.link.string() +
                                 "\"><title>" + Z.name +
                                 "</title><info><metadata owner=\"http://www.kde.org\"><ID>"
                                 "org.sorvane.Sorvane/Z</ID><IsHidden>true</IsHidden></metadata>"
                                 "</info></bookmark>\n" +
                                 KdeTail;
    EXPECT_EQ(platform::kdePlacesWith(moved, {Z}), expected);
}

TEST(KdePlaces, AFileThatIsNoXbelDocumentIsRefused)
{
    const std::pair<const char *, std::string> cases[] = {
        {"empty", ""},
        {"unclosed element", KdeHead + KdeHome},
        {"mismatched tags", "<xbel><bookmark></xbel>"},
        {"another root", "<html/>"},
        {"two roots", "<xbel/><xbel/>"},
        {"text outside the root", "<xbel/>stray"},
    };
    for (const auto &[name, text] : cases)
        EXPECT_THROW(platform::kdePlacesWith(text, {Z}), platform::Error) << name;
}

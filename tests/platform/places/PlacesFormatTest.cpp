/*
 * Checks the texts written into two kinds of places files: GTK bookmarks, with a URI and a label
 * on each line, and KDE places, an XBEL document. The edit functions take the old text and the
 * wanted places and return the whole new text, which the tests compare in full, so the user's
 * entries are covered byte for byte along with ours. Ours are recognised differently: in GTK by a
 * link in the drives folder with a matching label, in KDE by an ID. The later KDE tests turn to
 * the XML reading itself, whose answers must not depend on a file's size or a byte's position.
 */
#include "platform/PlatformError.h"
#include "platform/places/GtkBookmarks.h"
#include "platform/places/KdePlaces.h"

#include <gtest/gtest.h>
#include <optional>

using platform::Place;

namespace {

const std::filesystem::path Drives = "/run/user/1000/sorvane/drives";
// The name holds blanks and characters outside ASCII. Both go into a label as they are;
// percent-encoding is for the URI.
const Place Z{'Z', Drives / "Z:", "Z: 作業 フォルダ"};
const Place Y{'Y', Drives / "Y:", "Y: archive"};

// The first blank ends the URI, so the label after it can hold blanks of its own.
const std::string ZLine = "file:///run/user/1000/sorvane/drives/Z: Z: 作業 フォルダ";
const std::string YLine = "file:///run/user/1000/sorvane/drives/Y: Y: archive";

struct LineCase
{
    const char *name;
    std::string line;
    // Empty when the line belongs to the user and has to be left alone.
    std::optional<char> letter;
};

// One row for either format: the old text, the places that should be in it afterwards, and the
// exact result.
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
    // A line is ours when three things hold: its URI decodes to an entry directly in the drives
    // folder, that entry is an upper-case letter with a colon, and the label starts with the same
    // letter and a colon. Paths are compared after decoding, so drive%73 is drives and Q%3a is Q:.
    // The label is what keeps a bookmark that the user made of the same link: without it, or with
    // "my drive", the line is theirs.
    const LineCase cases[] = {
        {"ours", ZLine, 'Z'},
        {"ours with the colon encoded", "file:///run/user/1000/sorvane/drives/Q%3A Q: data", 'Q'},
        {"ours with other bytes encoded", "file:///run/user/1000/sorvane/drive%73/Q%3a Q: d", 'Q'},
        {"a folder named Z: elsewhere", "file:///home/me/Z: Z: mine", {}},
        {"another drives folder", "file:///tmp/sorvane-0/drives/A: A: a", {}},
        {"a folder inside the link", "file:///run/user/1000/sorvane/drives/Z:/x Z: x", {}},
        {"a broken escape", "file:///run/user/1000/sorvane/drives/Z%3 Z: x", {}},
        {"the user's bookmark of the link, own label",
         "file:///run/user/1000/sorvane/drives/Z: my drive",
         {}},
        {"the user's bookmark of the link, no label",
         "file:///run/user/1000/sorvane/drives/Z:",
         {}},
        {"label of another letter", "file:///run/user/1000/sorvane/drives/Z: Y: data", {}},
        {"lower-case link, as Wine's", "file:///run/user/1000/sorvane/drives/z: z: data", {}},
        {"a folder", "file:///home/me/Music Music", {}},
        {"not a file URI", "sftp://host/Z: Z: remote", {}},
        {"empty line", "", {}},
    };
    for (const LineCase &row : cases)
        EXPECT_EQ(platform::sorvaneBookmarkLetter(row.line, Drives), row.letter) << row.name;
}

TEST(GtkBookmarks, OnlySorvanesLinesChangeAndEveryOtherByteStays)
{
    // Holds a CRLF line, an empty line and LF lines together, so a reader that evened out line
    // ends or skipped blank lines would show up in the result.
    const std::string user = "file:///home/me/Music Music\r\n\nfile:///srv\n";
    // A wanted place that has a line is rewritten where it stands and keeps that line's end;
    // further lines for its letter go, and places without a line are appended in the order given,
    // with the line end last used in the text. A text without a final line end stays without one:
    // appending first ends the old last line, and removing ours takes the end before it too. After
    // an empty line that end is kept, since it is all the line consists of.
    const EditCase cases[] = {
        {"empty file, one place", "", {Z}, ZLine + "\n"},
        {"empty file, no place", "", {}, ""},
        {"the user's lines, a place appended", user, {Z}, user + ZLine + "\n"},
        {"no final newline stays without", "file:///srv srv", {Z}, "file:///srv srv\n" + ZLine},
        {"no final newline, ours removed", "file:///srv srv\n" + ZLine, {}, "file:///srv srv"},
        {"no final newline, ours removed after an empty line, which stays",
         "file:///srv srv\n\n" + ZLine,
         {},
         "file:///srv srv\n\n"},
        {"ours updated where it stands",
         "file:///a a\nfile:///run/user/1000/sorvane/drives/Z: Z: old\nfile:///b b\n",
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
        {"the user's folder named Z: stays",
         "file:///home/me/Z: Z: mine\n",
         {},
         "file:///home/me/Z: Z: mine\n"},
        {"CRLF lines, a place appended in CRLF",
         "file:///a a\r\nfile:///b b\r\n",
         {Z},
         "file:///a a\r\nfile:///b b\r\n" + ZLine + "\r\n"},
        {"CR lines, ours removed, theirs kept",
         "file:///a a\r" + ZLine + "\rfile:///b b\r",
         {},
         "file:///a a\rfile:///b b\r"},
        {"CR lines, no final end, a place appended",
         "file:///a a\rfile:///b b",
         {Z},
         "file:///a a\rfile:///b b\r" + ZLine},
        {"mixed ends each kept, a new line in the last one's",
         "file:///a a\r\nfile:///b b\nfile:///c c\r",
         {Y},
         "file:///a a\r\nfile:///b b\nfile:///c c\r" + YLine + "\r"},
        {"ours updated keeps its own end",
         "file:///a a\n" + ZLine + "\r\nfile:///b b\n",
         {{'Z', Z.link, "Z: renamed"}},
         "file:///a a\nfile:///run/user/1000/sorvane/drives/Z: Z: renamed\r\nfile:///b b\n"},
    };
    for (const EditCase &row : cases)
        EXPECT_EQ(platform::gtkBookmarksWith(row.text, row.places, Drives), row.expected)
            << row.name;
}

// A folder whose name is not UTF-8 gets a name the file's readers accept, shown
// as the window shows it, and its URI stays exact.
TEST(GtkBookmarks, ANameThatIsNotUtf8IsShownAsTheWindowShowsIt)
{
    // The byte E9 is an accented e in Latin-1, but in UTF-8 it opens a sequence of three bytes
    // that does not follow here.
    const Place latin1{'Z', Drives / "Z:", platform::placeName('Z', "/media/usb/caf\xE9")};
    EXPECT_EQ(latin1.name, "Z: caf\uFFFD");
    // Bytes that form no valid character are replaced one for one: E4 BD lacks its third byte and
    // gives two signs, ED A0 80 would be the surrogate U+D800, which UTF-8 excludes, and gives
    // three.
    EXPECT_EQ(platform::placeName('Z', "/a/\xE4\xBD-\xED\xA0\x80"),
              "Z: \uFFFD\uFFFD-\uFFFD\uFFFD\uFFFD");
    // EF BF BF is well-formed UTF-8 for the noncharacter U+FFFF, and 7F is a control character.
    // Both decode properly, so each becomes one question mark and not a replacement character per
    // byte.
    EXPECT_EQ(platform::placeName('Z', "/a/\xEF\xBF\xBFx\x7F"), "Z: ?x?");
    // The URI encodes the raw byte, so it still leads to the folder even though the label cannot
    // spell its name.
    EXPECT_EQ(platform::fileUri("/media/usb/caf\xE9"), "file:///media/usb/caf%E9");
    EXPECT_EQ(platform::gtkBookmarksWith("", {latin1}, Drives),
              "file:///run/user/1000/sorvane/drives/Z: Z: caf\uFFFD\n");
}

// What the file's readers would not read as Sorvane's place is never written.
TEST(GtkBookmarks, ALineThatWouldNotReadBackIsRefused)
{
    // The first name is not UTF-8 and the second would break into two lines. The last two would
    // fail the test for our own lines, so a later edit would take them for the user's and never
    // update or remove them.
    const Place cases[] = {
        {'Z', Drives / "Z:", "Z: caf\xE9"},
        {'Z', Drives / "Z:", "Z: two\nlines"},
        {'Z', Drives / "Z:", "Y: another letter"},
        {'Z', "/elsewhere/Z:", "Z: elsewhere"},
    };
    for (const Place &place : cases)
        EXPECT_THROW(platform::gtkBookmarksWith("file:///a a\n", {place}, Drives), platform::Error)
            << place.name;
}

TEST(GtkBookmarks, TheTargetIsEncodedAndTheNameKeptOnOneLine)
{
    // A raw blank would end the URI early, and a raw # or ? would start another part of it, so
    // they are encoded along with the percent sign; slash and colon stay. In the label the line
    // break becomes a question mark, as a second line would be read as a bookmark of its own.
    const Place odd{'Q', "/tmp/a b/%#?/Q:", platform::placeName('Q', "/data/line\nbreak")};
    EXPECT_EQ(platform::gtkBookmarksWith("", {odd}, "/tmp/a b/%#?"),
              "file:///tmp/a%20b/%25%23%3F/Q: Q: line?break\n");
    // The root has no last component to take a name from, so the slash itself is shown.
    EXPECT_EQ(platform::placeName('Z', "/"), "Z: /");
    EXPECT_EQ(platform::placeName('Z', "/srv/data/"), "Z: data");
    EXPECT_EQ(platform::placeName('Z', "/home/me/作業 フォルダ"), "Z: 作業 フォルダ");
    // A folder not in its normal form is named by the folder its normal form names.
    EXPECT_EQ(platform::placeName('Z', "/srv/./data"), "Z: data");
    // The normal form is /srv with a trailing separator; the name has to skip that and must not be
    // the two dots.
    EXPECT_EQ(platform::placeName('Z', "/srv/data/.."), "Z: srv");
    EXPECT_EQ(platform::placeName('Z', "//srv//data"), "Z: data");
    EXPECT_EQ(platform::placeName('Z', "data/x"), "Z: x");
}

namespace {

// Declares the bookmark prefix, which the icon element in our bookmarks needs. Files that start
// with this head therefore keep their root tag unchanged when a place is added.
const std::string KdeHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n"
    "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
    "xmlns:kdepriv=\"http://www.kde.org/kdepriv\">\n";
// A bookmark of the user's with an ID in the same kind of metadata that ours has. The ID's text
// alone tells them apart, so a check for the mere presence of an ID would claim this one.
const std::string KdeHome = " <bookmark href=\"file:///home/me\">\n  <title>Home</title>\n"
                            "  <info>\n   <metadata owner=\"http://www.kde.org\">\n"
                            "    <ID>1700000000/0</ID>\n   </metadata>\n  </info>\n </bookmark>\n";
const std::string KdeTail = "</xbel>\n";
// A head of its own, with a declared entity, character references and CDATA. A program that parsed
// the file and wrote it out again could spell these differently; the edits must leave their bytes
// alone.
const std::string KdeReferences =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel [\n <!ENTITY me \"Me\">\n]>\n"
    "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
    " <bookmark href=\"file:///home/me/caf%C3%A9\"><title>&me;&#x41;&#66; it&apos;s "
    "&lt;&gt;&amp;</title><desc><![CDATA[<raw> & ]]></desc></bookmark>\n";

// The title holds beginnings of our ID, and even a complete one. It is still a title and not an ID
// element, so the bookmark belongs to the user.
const std::string KdeNearMisses =
    " <bookmark href=\"file:///S\"><title>S SS org.sorvane.Sorvane Sorvane/ "
    "org.sorvane.Sorvane/Q</title></bookmark>\n";

// The text expected for a place that is newly added, with one leading blank and a final newline as
// in an indented file. Link and name are put in as they are, so it fits only places that need no
// escaping in a URI or in XML.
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
    // The comment and the separator are neither bookmarks nor ours; they show that what lies
    // between bookmarks is kept as well.
    const std::string user = KdeHead + " <!-- kept -->\n" + KdeHome + " <separator/>\n";
    // A root without children offers no indentation to copy, so substr(1) cuts the leading blank
    // of the expected bookmark. For the self-closed root the length of size minus 2 cuts the final
    // newline too, as there was none to keep. Both roots gain the namespace, without which the
    // icon's prefix would be undeclared. A bookmark of ours inside a folder is changed where it
    // stands: its href and title are set, while the icon it lacks is not added. IDs are compared
    // after decoding, so a slash written as a reference or an ID in CDATA still counts.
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
        {"an empty root opened",
         "<xbel/>",
         {Z},
         "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">" +
             kdeBookmark(Z).substr(1, kdeBookmark(Z).size() - 2) + "</xbel>"},
        {"references, a declared entity and CDATA stay as written",
         KdeReferences + KdeTail,
         {Z},
         KdeReferences + kdeBookmark(Z) + KdeTail},
        {"the byte-order mark stays",
         "\xEF\xBB\xBF" + user + KdeTail,
         {Z},
         "\xEF\xBB\xBF" + user + kdeBookmark(Z) + KdeTail},
        {"CRLF lines stay",
         "<xbel>\r\n <separator/>\r\n</xbel>\r\n",
         {},
         "<xbel>\r\n <separator/>\r\n</xbel>\r\n"},
        {"ours nested in a folder: the stale one goes, the live one is set where it stands",
         KdeHead + " <folder>\n  <title>Drives</title>\n" + kdeBookmark(Y) +
             "  <bookmark href=\"file:///old/Z:\"><title>old</title><info><metadata "
             "owner=\"http://www.kde.org\"><ID>org.sorvane.Sorvane/Z</ID></metadata></info>"
             "</bookmark>\n </folder>\n" +
             KdeTail,
         {Z},
         KdeHead + " <folder>\n  <title>Drives</title>\n  <bookmark href=\"file://" +
             Z.link.string() + "\"><title>" + Z.name +
             "</title><info><metadata owner=\"http://www.kde.org\"><ID>org.sorvane.Sorvane/Z</ID>"
             "</metadata></info></bookmark>\n </folder>\n" +
             KdeTail},
        {"ours spelled with a reference or in CDATA is found and goes when stale",
         KdeHead +
             " <bookmark href=\"file:///old/Y:\"><info><metadata owner=\"http://www.kde.org\">"
             "<ID>org.sorvane.Sorvane&#x2F;Y</ID></metadata></info></bookmark>\n"
             " <bookmark href=\"file:///old/X:\"><info><metadata owner=\"http://www.kde.org\">"
             "<ID><![CDATA[org.sorvane.Sorvane/X]]></ID></metadata></info></bookmark>\n" +
             KdeHome + KdeTail,
         {},
         KdeHead + KdeHome + KdeTail},
        {"our ID's prefix told from capitals and near misses before it, and in a user's title",
         KdeHead + KdeNearMisses + kdeBookmark(Y) + KdeHome + KdeTail,
         {},
         KdeHead + KdeNearMisses + KdeHome + KdeTail},
        {"every other kind of markup stays as written",
         "<?xml version='1.0' encoding='UTF-8' ?>\n<!-- before -->\n<?kde x?>\n"
         "<!DOCTYPE xbel PUBLIC \"+//IDN python.org//DTD XML Bookmark Exchange Language 1.0//EN\" "
         "'http://www.python.org/topics/xml/dtds/xbel-1.0.dtd' [\n <!ENTITY q \"]>'\">\n"
         " <!-- a ']' and a '>' -->\n <?pi ]>?>\n %pe;\n <!ATTLIST xbel a CDATA '<>'>\n]>\n"
         "<xbel a='&q;' b=\"&#9;\" >\n <separator/><separator />\n <!-- x - y -->\n"
         " <?p <x>?>\n <folder><title>&#x10FFFF;</title></folder >\n</xbel >\n<!-- after -->\n",
         {},
         "<?xml version='1.0' encoding='UTF-8' ?>\n<!-- before -->\n<?kde x?>\n"
         "<!DOCTYPE xbel PUBLIC \"+//IDN python.org//DTD XML Bookmark Exchange Language 1.0//EN\" "
         "'http://www.python.org/topics/xml/dtds/xbel-1.0.dtd' [\n <!ENTITY q \"]>'\">\n"
         " <!-- a ']' and a '>' -->\n <?pi ]>?>\n %pe;\n <!ATTLIST xbel a CDATA '<>'>\n]>\n"
         "<xbel a='&q;' b=\"&#9;\" >\n <separator/><separator />\n <!-- x - y -->\n"
         " <?p <x>?>\n <folder><title>&#x10FFFF;</title></folder >\n</xbel >\n<!-- after -->\n"},
    };
    // No drives folder is passed here, unlike for GTK: the ID marks a bookmark as ours even when
    // its href leads elsewhere, as /old/Y: does.
    for (const EditCase &row : cases)
        EXPECT_EQ(platform::kdePlacesWith(row.text, row.places), row.expected) << row.name;
}

// A large file comes out as a small one does: ours found and edited anywhere,
// nested ones too, every other byte kept; a fault deep inside it is refused as
// in a small file.
TEST(KdePlaces, ALargeFileIsEditedAsASmallOne)
{
    // Each bookmark is followed by a comment that contains what looks like a start tag. Counting
    // it as an open element would leave the document unbalanced.
    const auto usersFrom = [](int first, int count) {
        std::string users;
        for (int bookmark = first; bookmark < first + count; ++bookmark)
            users += " <bookmark href=\"file:///srv/p" + std::to_string(bookmark) + "\"><title>p" +
                     std::to_string(bookmark) + "</title></bookmark>\n <!-- <bookmark> -->\n";
        return users;
    };
    // The two halves number their bookmarks 0 to 1499 and 1500 to 2999. The text below uses them
    // once around the folder with Z and once more, joined, after Y, which makes 6000 bookmarks
    // with ours in between.
    const std::string half = usersFrom(0, 1500);
    const std::string rest = usersFrom(1500, 1500);
    const std::string users = half + rest;
    const std::string oldZ =
        "  <bookmark href=\"file:///old/Z:\"><title>old</title><info><metadata "
        "owner=\"http://www.kde.org\"><ID>org.sorvane.Sorvane/Z</ID>"
        "</metadata></info></bookmark>\n";
    // Differs from oldZ in the href and the title alone; indentation and metadata have to come
    // through as they were.
    const std::string newZ = "  <bookmark href=\"file://" + Z.link.string() + "\"><title>" +
                             Z.name +
                             "</title><info><metadata owner=\"http://www.kde.org\">"
                             "<ID>org.sorvane.Sorvane/Z</ID></metadata></info></bookmark>\n";
    const std::string folder = " <folder>\n  <title>Drives</title>\n";
    const std::string text =
        KdeHead + half + folder + oldZ + " </folder>\n" + rest + kdeBookmark(Y) + users + KdeTail;
    // Two spots may differ from the input: the href and title of Z inside its folder, and the
    // bookmark of Y, which was not asked for and is gone.
    EXPECT_EQ(platform::kdePlacesWith(text, {Z}),
              KdeHead + half + folder + newZ + " </folder>\n" + rest + users + KdeTail);

    // The faults stand behind 1500 bookmarks or after the end of the root, so the reader has to
    // check everything, even where there is nothing left to edit.
    const std::pair<const char *, std::string> refused[] = {
        {"mismatched tags", KdeHead + half + " <bookmark></folder>\n" + rest + KdeTail},
        {"an attribute without a value", KdeHead + half + " <bookmark href>\n" + rest + KdeTail},
        {"an unclosed CDATA section", KdeHead + half + " <![CDATA[ \n" + rest + KdeTail},
        {"a declaration inside the root",
         KdeHead + half + " <?xml version=\"1.0\"?>" + rest + KdeTail},
        {"a second root after it", KdeHead + users + KdeTail + "<xbel/>"},
        {"text after it", KdeHead + users + KdeTail + "stray"},
    };
    for (const auto &[name, file] : refused)
        EXPECT_THROW(platform::kdePlacesWith(file, {Z}), platform::Error) << name;
}

TEST(KdePlaces, ATitleRenamedOrATargetMovedIsSetBack)
{
    // Neither the href nor the title fits any more, so the bookmark can be found by its ID alone.
    // If it were missed, a second bookmark for Z would be added beside this one.
    const std::string moved =
        KdeHead +
        " <bookmark href=\"file:///old/Z:\"><title>renamed</title><info>"
        "<metadata owner=\"http://www.kde.org\"><ID>org.sorvane.Sorvane/Z</ID>"
        "<IsHidden>true</IsHidden></metadata></info></bookmark>\n" +
        KdeTail;
    // Only the href and the title are set back. IsHidden stays, so a drive that was hidden in the
    // file manager is not shown again by an edit.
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
    // Refusal means an exception and no text, so a caller has nothing to write over a file that
    // was not understood. Even the empty text is refused, which GTK's format accepts. Some rows
    // sit right at a limit: EF BF BE is proper UTF-8, but for U+FFFE, which XML excludes; 110000
    // is one past the last code point, 10FFFF; a single newline before the XML declaration is
    // enough to make it misplaced; and the end tag "bookmarks" begins with the open element's
    // name, so comparing just that many characters would let it pass.
    const std::pair<const char *, std::string> cases[] = {
        {"empty", ""},
        {"unclosed element", KdeHead + KdeHome},
        {"mismatched tags", "<xbel><bookmark></xbel>"},
        {"another root", "<html/>"},
        {"two roots", "<xbel/><xbel/>"},
        {"text outside the root", "<xbel/>stray"},
        {"not UTF-8", "<xbel><bookmark><title>caf\xE9</title></bookmark></xbel>"},
        {"not UTF-8 in a name", "<xbel><bookmark\x80/></xbel>"},
        {"a control character", "<xbel><bookmark><title>\x01</title></bookmark></xbel>"},
        {"U+FFFE", "<xbel><bookmark><title>\xEF\xBF\xBE</title></bookmark></xbel>"},
        {"a '&' that starts no reference",
         "<xbel><bookmark><title>a & b</title></bookmark></xbel>"},
        {"a reference without its ';'", "<xbel><bookmark><title>&amp</title></bookmark></xbel>"},
        {"a reference to a control character", "<xbel><bookmark title=\"&#1;\"/></xbel>"},
        {"a reference past Unicode", "<xbel><bookmark><title>&#x110000;</title></bookmark></xbel>"},
        {"'<' in an attribute value", "<xbel><bookmark href=\"a<b\"/></xbel>"},
        {"an attribute without quotes", "<xbel><bookmark href=a/></xbel>"},
        {"an attribute without a value", "<xbel><bookmark href/></xbel>"},
        {"attributes without a blank between", "<xbel><bookmark a=\"1\"b=\"2\"/></xbel>"},
        {"an end tag longer than its element's", "<xbel><bookmark></bookmarks></xbel>"},
        {"\"--\" inside a comment", "<xbel><!-- a -- b --></xbel>"},
        {"\"]]>\" in character data", "<xbel>]]></xbel>"},
        {"a comment not closed", "<xbel><!-- </xbel>"},
        {"a processing instruction not closed", "<xbel><?pi </xbel>"},
        {"a CDATA section not closed", "<xbel><![CDATA[ </xbel>"},
        {"a declaration not at the start", "\n<?xml version=\"1.0\"?><xbel/>"},
        {"a doctype after the root", "<xbel/><!DOCTYPE xbel>"},
        {"two doctypes", "<!DOCTYPE xbel><!DOCTYPE xbel><xbel/>"},
        {"an internal subset not closed", "<!DOCTYPE xbel [<!ENTITY a \"b\">"},
        {"markup a doctype cannot hold", "<!DOCTYPE xbel [<xbel/>]><xbel/>"},
        {"CDATA outside the root", "<![CDATA[x]]><xbel/>"},
    };
    for (const auto &[name, text] : cases)
        EXPECT_THROW(platform::kdePlacesWith(text, {Z}), platform::Error) << name;
}

// Text, attribute values and names are passed many bytes at a time: every byte,
// wherever it stands in such a run (near its start, across the runs' widths,
// within the last bytes of the file), is taken or refused as XML says.
TEST(KdePlaces, EveryByteIsTakenOrRefusedWhereverItStandsInARun)
{
    // Digits, the dot and the hyphen may not begin an XML name, but the name row below puts an 'a'
    // before the run, so they stand inside one. Bytes from 0x80 on are left out because one alone
    // among ASCII letters is not UTF-8.
    const auto isNameByte = [](unsigned char b) {
        return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
               b == '_' || b == ':' || b == '.' || b == '-';
    };
    // Alone, outside any markup or reference: a character XML holds, in ASCII.
    const auto isPlainCharacter = [](unsigned char b) {
        // 0x7F counts as a character, as XML 1.0 permits it, and so does '>', which is barred from
        // text only as the end of "]]>".
        return (b >= 0x20 && b < 0x80 && b != '<' && b != '&') || b == '\t' || b == '\n' ||
               b == '\r';
    };
    for (int value = 0; value < 256; ++value) {
        const auto b = static_cast<unsigned char>(value);
        // The lengths lie on and beside 8, 16 and 32, where a reader that takes many bytes in one
        // step goes over to its next step or to single bytes. With 256 values, 16 lengths before
        // and 4 after, this makes 16384 runs, each tried in three positions.
        for (const std::size_t before : {0, 1, 2, 3, 5, 7, 8, 9, 10, 14, 15, 16, 17, 31, 32, 33}) {
            for (const std::size_t after : {0, 1, 15, 16}) {
                // The letter 'a' is allowed in all three positions, so the one byte in question
                // decides whether a row is taken.
                const std::string run =
                    std::string(before, 'a') + char(b) + std::string(after, 'a');
                // A double quote is plain text, but in the value row it closes the value early and
                // leaves stray characters behind. In the name row a blank with letters after it
                // splits the name in two and leaves the first part without a value, so it is taken
                // only when nothing follows it.
                const struct
                {
                    const char *where;
                    std::string text;
                    bool taken;
                } rows[] = {
                    {"text", "<xbel>" + run + "</xbel>", isPlainCharacter(b)},
                    {"value", "<xbel a=\"" + run + "\"/>", isPlainCharacter(b) && b != '"'},
                    // A blank ends the name; only the '=' may follow it.
                    {"name", "<xbel a" + run + "=\"v\"/>",
                     isNameByte(b) ||
                         (after == 0 && (b == ' ' || b == '\t' || b == '\n' || b == '\r'))},
                };
                for (const auto &row : rows) {
                    const std::string name = std::string(row.where) + ", byte " +
                                             std::to_string(value) + " after " +
                                             std::to_string(before);
                    // With no places to add or set, what is tested is whether the text is accepted
                    // at all.
                    if (row.taken)
                        EXPECT_NO_THROW(platform::kdePlacesWith(row.text, {})) << name;
                    else
                        EXPECT_THROW(platform::kdePlacesWith(row.text, {}), platform::Error)
                            << name;
                }
            }
        }
    }
}

// A large file's characters are checked a part at a time, ahead of its markup:
// a bad one is refused wherever it stands, far past the first part, in the
// last bookmark, after the root element; characters of several bytes, some of
// them across the edges of the parts, are taken.
// A file large enough to be read in parts gets the edits that a small one of
// the same bookmarks gets, wherever in it they stand: the many bookmarks of
// the user's put into both, each run after a comment that marks its place.
TEST(KdePlaces, ALargeFileReadInPartsIsEditedAsASmallOne)
{
    // Carries the ID of Z but an older name. Together with Y, which is not asked for, and X, which
    // is not there yet, one call has to update, remove and add.
    const Place oldZ{'Z', Drives / "Z:", "Z: old"};
    const Place X{'X', Drives / "X:", "X: new"};
    const std::string small = KdeHead + "<!--1-->" + KdeHome + kdeBookmark(Y) + "<!--2-->" +
                              KdeHome + kdeBookmark(oldZ) + "<!--3-->" + KdeHome + KdeTail;
    std::string many;
    // Put in at three marks, this makes the large text more than 3.6 million bytes long, against a
    // small one with three of the user's bookmarks.
    while (many.size() < 1'200'000)
        many += KdeHome;
    // Works on a text before or after the edit, because the comments that mark the places survive
    // it. All three have to be there: for a lost mark find gives npos, and adding the mark's 8
    // characters wraps round to offset 7, so the bookmarks would land inside the head.
    const auto grown = [&](std::string text) {
        for (const std::string mark : {"<!--1-->", "<!--2-->", "<!--3-->"})
            text.insert(text.find(mark) + mark.size(), many);
        return text;
    };
    // Editing first and growing afterwards has to give the same text as growing first and editing
    // afterwards.
    const std::string edited = grown(platform::kdePlacesWith(small, {Z, X}));
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both texts, megabytes
    // long, when they differ.
    EXPECT_TRUE(platform::kdePlacesWith(grown(small), {Z, X}) == edited);
    // The comparison above would also hold if neither call changed anything; this line and the
    // next show that Y went and that Z has its new name.
    EXPECT_EQ(edited.find("Sorvane/Y"), std::string::npos);
    EXPECT_NE(edited.find(Z.name), std::string::npos);
}

TEST(KdePlaces, ALargeFileIsCheckedToItsLastCharacter)
{
    std::string bookmark = KdeHome;
    // Four bytes give way to six characters of three bytes each, 18 in all, so that multi-byte
    // characters recur through the whole file and can fall across the edge of a part.
    bookmark.replace(bookmark.find("Home"), 4, "作業フォルダ");
    std::string large = KdeHead;
    while (large.size() < 100'000)
        large += bookmark;
    large += KdeTail;
    EXPECT_NO_THROW(platform::kdePlacesWith(large, {Z}));
    const std::size_t lastTitle = large.rfind("作業");
    // The first two numbers are where the search starts, not where the fault lies: the title
    // damaged is the next one from there. The third is the title of the last bookmark.
    for (const std::size_t offset : {std::size_t(20'000), std::size_t(70'000), lastTitle}) {
        std::string bad = large;
        // The first character is E4 BD 9C in UTF-8. Overwriting its second byte with the letter A
        // leaves a lead byte without its continuation, and one such byte has to be enough to
        // refuse the whole file.
        bad[large.find("作業", offset) + 1] = '\x41';
        EXPECT_THROW(platform::kdePlacesWith(bad, {Z}), platform::Error) << offset;
    }
    // Stands after the root element and is long enough to carry the byte behind it some 40'000
    // bytes past the last bookmark.
    const std::string comment(40'000, 'c');
    EXPECT_THROW(platform::kdePlacesWith(large + "<!--" + comment + "\x01 -->\n", {Z}),
                 platform::Error);
    // The same comment with valid characters in place of the control character is taken, so the
    // refusal above is due to that byte and not to the comment's length or place.
    EXPECT_NO_THROW(platform::kdePlacesWith(large + "<!--" + comment + "作業 -->\n", {Z}));
}

/*
 * Checks the parsing rules of profile text in memory, without files. One table of texts, questions
 * and expected answers is run through three readers: findProfileValue on the whole text,
 * ProfileValueSearch on text that arrives in pieces, and SectionCapture, which keeps several
 * sections in one pass and is asked afterwards. A new row therefore tests all three, and they must
 * agree wherever a piece happens to end. The last tests cover what only SectionCapture has: names
 * in any order, and being done before the text is.
 */
#include "platform/profile/ProfileFormat.h"
#include "platform/profile/SectionCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::findProfileValue;

namespace {

// One question put to one text; the name is printed when the row fails.
struct ReadCase
{
    const char *name;
    std::string text;
    std::string section;
    std::string key;
    // No value means the key was not found; an empty string means it was found with nothing after
    // the equals sign. The two must not be confused.
    std::optional<std::string> expected;
};

// Longer than the 4,096 bytes around which the line-end rows are placed. It has to stand above the
// table, which copies it: globals of one file are initialised from top to bottom.
const std::string LongValue(5000, 'v');

// The rows fix the rules between them. Only the first section of a name counts, so a key found
// just in a later duplicate is missing. A lone CR ends a line: in "0\r=Q" the 0 stands on a line
// without an equals sign, and "=Q" is an entry with the empty key. A header's name runs from the
// first bracket to the next closing one, so "[ [Drive]" names "[Drive", not "Drive".
const ReadCase ReadCases[] = {
    {"lf", "[Drive]\n0=Z\n1=Y\n", "Drive", "1", "Y"},
    {"crlf", "[Drive]\r\n0=Z\r\n1=Y\r\n", "Drive", "0", "Z"},
    {"blanks around names and values", "  [ Drive ]\t\n \t0 \t=  Z  y \t\n", "Drive", "0", "Z  y"},
    {"blanks around the names asked for", "[Drive]\n0=Z\n", " Drive\t", " 0 ", "Z"},
    {"double quotes dropped", "[Drive]\n0=\"  Z  \"\n", "Drive", "0", "  Z  "},
    {"single quotes dropped", "[Drive]\n0='Z'\n", "Drive", "0", "Z"},
    {"quotes inside blanks dropped", "[Drive]\n0=  \"Z\"  \n", "Drive", "0", "Z"},
    {"only one pair dropped", "[Drive]\n0=\"\"Z\"\"\n", "Drive", "0", "\"Z\""},
    {"unmatched quotes kept", "[Drive]\n0=\"Z'\n", "Drive", "0", "\"Z'"},
    {"lone quote kept", "[Drive]\n0=\"\n", "Drive", "0", "\""},
    {"inner quotes kept", "[Drive]\n0=a\"b\"\n", "Drive", "0", "a\"b\""},
    {"comment is no key", "[Drive]\n;0=Q\n  ; 1=Q\n", "Drive", "0", std::nullopt},
    {"comment before key", "[Drive]\n;0=Q\n0=Z\n", "Drive", "0", "Z"},
    {"section case ignored", "[dRiVe]\n0=Z\n", "DRIVE", "0", "Z"},
    {"key case ignored", "[Drive]\nLetter=Z\n", "Drive", "lETTER", "Z"},
    {"first duplicate key wins", "[Drive]\n0=Z\n0=Y\n", "Drive", "0", "Z"},
    {"first duplicate section wins", "[Drive]\n0=Z\n[drive]\n0=Y\n", "Drive", "0", "Z"},
    {"key only in a later duplicate section", "[Drive]\n0=Z\n[Folder]\n[Drive]\n1=Y\n", "Drive",
     "1", std::nullopt},
    {"junk before the first section", "garbage\n[[\n[Drive]\n0=Z\n", "Drive", "0", "Z"},
    {"junk line inside a section", "[Drive]\nnot a key\n0=Z\n", "Drive", "0", "Z"},
    {"key before any section belongs to none", "0=Q\n[Drive]\n", "Drive", "0", std::nullopt},
    {"key before any section is not in the empty section", "0=Q\n[Drive]\n", "", "0", std::nullopt},
    {"trailing junk after the bracket", "[Drive] x ; y\n0=Z\n", "Drive", "0", "Z"},
    {"unclosed bracket names the section to the line's end", "[Folder]\n0=/a\n[Drive\n1=Z\n",
     "Drive", "1", "Z"},
    {"unclosed bracket, blanks trimmed", "[ Drive \t\r\n1=Z\r\n", "Drive", "1", "Z"},
    {"unclosed bracket with more text is another section", "[Drive x\n1=Z\n", "Drive", "1",
     std::nullopt},
    {"unclosed bracket ends the section before it", "[Drive]\n0=Z\n[Folder\n1=Y\n", "Drive", "1",
     std::nullopt},
    {"lone CR line ends", "[Folder]\r0=/a\r[Drive]\r0=Z\r1=Y\r", "Drive", "1", "Y"},
    {"lone CR line ends, the key of another section", "[Drive]\r0=Z\r[Folder]\r1=/b\r", "Drive",
     "1", std::nullopt},
    {"CR CR LF is a line end and an empty line", "[Drive]\r\r\n0=Z\r\r\n1=Y\r\r\n", "Drive", "0",
     "Z"},
    {"mixed line ends", "[Folder]\n0=/a\r\n[Drive]\r0=Z\n", "Drive", "0", "Z"},
    {"bracket after a lone CR is a header", "[Folder]\r0=a[b\r[Drive]\r0=Z", "Drive", "0", "Z"},
    {"vertical tab is a blank around names and values", "\v[\vDrive\v]\v\n\v0\v=\vZ\v\n", "Drive",
     "0", "Z"},
    {"vertical tab before a comment", "[Drive]\n\v;0=Q\n", "Drive", "0", std::nullopt},
    {"vertical tab around the names asked for", "[Drive]\n0=Z\n", "\vDrive", "0\v", "Z"},
    {"vertical tab inside a value kept", "[Drive]\n0=a\vb\n", "Drive", "0", "a\vb"},
    {"no final newline", "[Drive]\n0=Z", "Drive", "0", "Z"},
    {"no final newline, crlf", "[Drive]\r\n0=Z", "Drive", "0", "Z"},
    {"byte-order mark skipped", "\xEF\xBB\xBF[Drive]\n0=Z\n", "Drive", "0", "Z"},
    {"empty value is found", "[Drive]\n0=\n", "Drive", "0", ""},
    {"value split at the first equals sign", "[Drive]\n0=a=b\n", "Drive", "0", "a=b"},
    {"inline semicolon is part of the value", "[Drive]\n0=Z ; note\n", "Drive", "0", "Z ; note"},
    {"non-ascii text compares exactly", "[フォルダ]\nキー=データ\n", "フォルダ", "キー", "データ"},
    {"very long value whole", "[Folder]\n0=" + LongValue + "\n", "Folder", "0", LongValue},
    {"very long value, then a lone CR", "[Folder]\r0=" + LongValue + "\r1=/b\n", "Folder", "1",
     "/b"},
    {"very long value, then CRLF", "[Folder]\n0=" + LongValue + "\r\n1=/b\n", "Folder", "0",
     LongValue},
    // A line end on either side of 4,096 bytes from the line's start.
    {"lone CR after 4,095 bytes", "[Folder]\n0=" + std::string(4093, 'v') + "\r1=/b\n", "Folder",
     "1", "/b"},
    {"lone CR after 4,096 bytes", "[Folder]\n0=" + std::string(4094, 'v') + "\r1=/b\n", "Folder",
     "1", "/b"},
    {"lone CR after 4,097 bytes", "[Folder]\n0=" + std::string(4095, 'v') + "\r1=/b\n", "Folder",
     "1", "/b"},
    {"missing key", "[Drive]\n0=Z\n", "Drive", "1", std::nullopt},
    {"missing section", "[Drive]\n0=Z\n", "Folder", "0", std::nullopt},
    {"empty text", "", "Drive", "0", std::nullopt},
    {"bracket inside a line is no header", "[Folder]\n0=a[Drive]\n;[Drive]\n[Drive]\n0=Z\n",
     "Drive", "0", "Z"},
    {"longer section name is another section", "[Drives]\n0=Q\n[ Drive ]\n0=Z\n", "Drive", "0",
     "Z"},
    {"bracket after another header on its line is no header",
     "[Notes] [Drive]\n0=Q\n[Drive]\n0=Z\n", "Drive", "0", "Z"},
    {"bracket after the blanks of another header is no header", "[ [Drive]\n0=Q\n", "Drive", "0",
     std::nullopt},
    {"keys that start like the one asked for are other keys",
     "[Drive]\n01=Q\n0x=Q\n0 x=Q\n0\r=Q\n0=Z\n", "Drive", "0", "Z"},
    {"the empty key", "[Drive]\na=Q\n \t= Z\n", "Drive", "", "Z"},
    {"keys that start like the one asked for are other keys",
     "[Drive]\n01=Q\n0x=Q\n0 x=Q\n0\r=Q\n0=Z\n", "Drive", "0", "Z"},
    {"the empty key", "[Drive]\na=Q\n \t= Z\n", "Drive", "", "Z"},
    {"header right after another header's lone CR", "[Folder]\r[Drive]\r0=Z\r", "Drive", "0", "Z"},
};

} // namespace

TEST(ProfileRead, FindsValuesAsTheWindowsFunctionsDo)
{
    for (const ReadCase &row : ReadCases) {
        EXPECT_EQ(findProfileValue(row.text, row.section, row.key), row.expected) << row.name;
    }
}

namespace {

// Feeds `text` to `search` in pieces of at most `piece` bytes, as a reader of
// a file in chunks does, keeping what the search has not consumed.
template <typename Search>
void feedInPieces(Search &search, std::string_view text, std::size_t piece)
{
    // Holds the bytes the search has not consumed, followed by the newest piece. It is gone when
    // this function returns, so what the search answers later cannot point into it.
    std::string pending;
    std::size_t offset = 0;
    for (;;) {
        // At the end of the text this is an empty view, which substr allows because offset never
        // passes the size. `piece` must be at least 1, or offset would stand still.
        const std::string_view next = text.substr(offset, piece);
        offset += next.size();
        pending += next;
        // The second argument tells that no more text follows. With 12 bytes in pieces of 7 it is
        // false at offset 7 and true at 12; an empty text gets true at once. The loop ends only
        // when feed returns true, so a search must do that at the latest when told of the end.
        if (search.feed(pending, offset >= text.size()))
            return;
        // consumed() refers to the text just given, so it is applied before the next piece is
        // added; what stays is seen again at the next feed.
        pending.erase(0, search.consumed());
    }
}

std::optional<std::string> searchInPieces(const ReadCase &row, std::size_t piece)
{
    platform::ProfileValueSearch search(row.section, row.key);
    feedInPieces(search, row.text, piece);
    return search.value();
}

} // namespace

TEST(ProfileRead, FindsTheSameValuesWhenTheTextArrivesInPieces)
{
    for (const ReadCase &row : ReadCases) {
        // Pieces of 1 split everything longer than a byte: CR from LF, the byte-order mark, a
        // multi-byte character, a name. The others move the cuts, and at 64 a short row arrives
        // whole.
        for (const std::size_t piece : {1, 2, 3, 7, 64}) {
            EXPECT_EQ(searchInPieces(row, piece), row.expected)
                << row.name << ", pieces of " << piece;
        }
    }
}

TEST(ProfileRead, AKeptSectionAnswersAsASearchOfTheWholeText)
{
    for (const ReadCase &row : ReadCases) {
        // The last size is larger than any row's text, so there the capture gets everything in one
        // feed.
        for (const std::size_t piece : {1, 2, 3, 7, 64, 100000}) {
            // Beside the section asked for, two that the texts hold or name in part.
            platform::SectionCapture capture({"Folder", row.section, "Driv"});
            feedInPieces(capture, row.text, piece);
            // Looked up by name instead of assumed to be 1, since for rows that ask for Folder the
            // list holds that name twice.
            const std::size_t section = capture.indexOf(row.section);
            // Once the text has ended, a section that never appeared is known too: known to be
            // absent, which find reports as no value.
            ASSERT_TRUE(capture.knows(section)) << row.name;
            EXPECT_EQ(capture.find(section, row.key), row.expected)
                << row.name << ", pieces of " << piece;
        }
    }
}

TEST(ProfileRead, KeptSectionsAreTakenInOnePassWhateverTheirOrder)
{
    const std::string text = "\xEF\xBB\xBF[Options]\nPlaces=0\n[Drives] x\n0=Q\n"
                             " [drive]\r0=Z\r[Folder\n0=/a\n[DRIVE]\n1=Y\n[Notes]\nn=1\n";
    for (const std::size_t piece : {1, 5, 64}) {
        // The names are given in an order unlike the text's, with blanks and other letter case,
        // and must still match. Drive and Drives differ only at the end, so a match on the
        // beginning would mix up Z and Q.
        platform::SectionCapture capture({"Drive", " folder ", "OPTIONS", "Drives", "Missing"});
        feedInPieces(capture, text, piece);
        const auto find = [&](std::string_view section, std::string_view key) {
            return capture.find(capture.indexOf(section), key);
        };
        EXPECT_EQ(find("Options", "places"), "0");
        EXPECT_EQ(find("Drive", "0"), "Z");
        EXPECT_EQ(find("Drive", "1"), std::nullopt) << "a later duplicate section";
        EXPECT_EQ(find("Folder", "0"), "/a");
        EXPECT_EQ(find("drives", "0"), "Q");
        EXPECT_EQ(find("Missing", "0"), std::nullopt);
        // A section that was not asked for has no index at all, whereas "Missing" has one and
        // merely holds no keys.
        EXPECT_EQ(capture.indexOf("Notes"), platform::SectionCapture::None);
    }
}

TEST(ProfileRead, KeptSectionsAreKnownAsSoonAsTheirSectionEnds)
{
    // The first two end at the next header; the text after them is never needed.
    const std::string text = "[Drive]\n0=Z\n[Folder]\n0=/a\n[Notes]\n" + std::string(1000, 'n');
    platform::SectionCapture capture({"Drive", "Folder"});
    // The 8 takes in the [Notes] header and its line end. Feed returns true although more text is
    // announced, because that header closes the last section wanted.
    EXPECT_TRUE(capture.feed(text.substr(0, text.find("[Notes]") + 8), false));
    // Indexes follow the order of the constructor's list, so 1 is Folder. The text fed was a
    // temporary string that no longer exists, so the value comes from the capture's own storage.
    EXPECT_EQ(capture.find(1, "0"), "/a");

    platform::SectionCapture partial({"Drive", "Folder"});
    // Cut right after the [Folder] line: its header closes Drive, while keys of Folder may still
    // follow.
    EXPECT_FALSE(partial.feed(text.substr(0, text.find("[Folder]") + 9), false));
    EXPECT_TRUE(partial.knows(0));
    EXPECT_FALSE(partial.knows(1));
    // A section already known can be asked for while the reading of the others is unfinished.
    EXPECT_EQ(partial.find(0, "0"), "Z");
}

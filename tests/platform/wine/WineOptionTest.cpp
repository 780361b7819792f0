/*
 * Checks how the text of the Wine prefixes option becomes either an automatic search or a list of
 * folders. Each row is parsed once, and both the parsed choice and its enabled() answer are
 * compared.
 */
#include "platform/wine/WineOption.h"

#include <gtest/gtest.h>

using platform::wine::parseWinePrefixesOption;
using platform::wine::WinePrefixesChoice;

namespace platform::wine {

void PrintTo(const WinePrefixesChoice &option, std::ostream *out)
{
    *out << (option.automatic ? "auto" : "list") << " [";
    for (const std::string &folder : option.folders)
        *out << '"' << folder << "\" ";
    *out << ']';
}

} // namespace platform::wine

TEST(WinePrefixesOption, ReadsAutoOrAList)
{
    struct Case
    {
        const char *name;
        const char *value;
        WinePrefixesChoice expected;
        // True for auto, which has no folders, as well as for a list with at least one folder.
        bool enabled;
    };
    // The word auto counts in any case, but only when it stands alone; in auto;/p it is a folder
    // name. Blanks around an item go and those inside stay, so " /home/u/.wine ; /opt/My Games ;"
    // gives two folders and nothing for the empty end.
    const Case cases[] = {
        {"unset", "", {}, false},
        {"only blanks and separators", " ; ;\t", {}, false},
        {"auto", "auto", {true, {}}, true},
        {"auto in another case, with blanks", "  AUTO\t", {true, {}}, true},
        {"one folder", "/home/u/.wine", {false, {"/home/u/.wine"}}, true},
        {"folders with blanks around and inside",
         " /home/u/.wine ; /opt/My Games ;",
         {false, {"/home/u/.wine", "/opt/My Games"}},
         true},
        {"auto among folders is a folder name", "auto;/p", {false, {"auto", "/p"}}, true},
        {"home and relative folders are kept as written",
         "~/.wine;games",
         {false, {"~/.wine", "games"}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WinePrefixesChoice option = parseWinePrefixesOption(c.value);
        EXPECT_EQ(option, c.expected);
        EXPECT_EQ(option.enabled(), c.enabled);
    }
}

/*
 * Checks that splitCommandLine cuts a line into words by the Windows quoting rules and that
 * quoteArgument is its inverse for a single word. A table pins the splitting rules one by one; the
 * last test then feeds generated strings through both functions, so a change to one has to be
 * matched in the other.
 */
#include "platform/programs/CommandLine.h"

#include <gtest/gtest.h>

using platform::quoteArgument;
using platform::splitCommandLine;
using Words = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules)
{
    struct Case
    {
        const char *name;
        std::string line;
        Words words;
    };
    // Before a quote, backslashes count in pairs: 2n of them give n backslashes and the quote
    // opens or closes, 2n+1 give n and a literal quote. Three before a quote are n = 1, so a\\\"b
    // becomes a\"b. Elsewhere each backslash stands for itself. An empty line gives no words,
    // while "" gives one empty word.
    const Case cases[] = {
        {"blank separates", "a b", {"a", "b"}},
        {"quotes group", "\"a b\" c", {"a b", "c"}},
        {"quotes inside a word", "a\"b c\"d e", {"ab cd", "e"}},
        {"runs of blanks and tabs", " \t a \t\t b \t", {"a", "b"}},
        {"tab inside quotes", "\"a\tb\"", {"a\tb"}},
        {"one backslash before a quote", "a\\\"b", {"a\"b"}},
        {"two backslashes before a quote", "\"a\\\\\" b", {"a\\", "b"}},
        {"three backslashes before a quote", "a\\\\\\\"b", {"a\\\"b"}},
        {"four backslashes before a quote", "\"a\\\\\\\\\" b", {"a\\\\", "b"}},
        {"backslashes elsewhere are literal", "C:\\dir\\\\x", {"C:\\dir\\\\x"}},
        {"trailing backslash", "a b\\", {"a", "b\\"}},
        {"trailing backslash inside quotes", "\"a b\\\\\"", {"a b\\"}},
        {"doubled quote inside quotes", "\"a\"\"b\" c", {"a\"b", "c"}},
        {"empty quotes are an empty word", "a \"\" b", {"a", "", "b"}},
        {"unclosed quote runs to the end", "a \"b c", {"a", "b c"}},
        {"empty line", "", {}},
        {"only blanks", " \t  ", {}},
        {"shell characters are plain", "a;b & $(c) | >d", {"a;b", "&", "$(c)", "|", ">d"}},
        {"mapping command",
         "command.com /c SUBST Z: /tmp/x",
         {"command.com", "/c", "SUBST", "Z:", "/tmp/x"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.name;
}

TEST(QuoteArgument, LeavesPlainWordsAlone)
{
    EXPECT_EQ(quoteArgument("/tmp/data"), "/tmp/data");
    EXPECT_EQ(quoteArgument("C:\\dir\\"), "C:\\dir\\");
    // Unquoted, an empty argument would vanish, as splitting an empty line gives no words.
    EXPECT_EQ(quoteArgument(""), "\"\"");
    EXPECT_EQ(quoteArgument("/tmp/a b"), "\"/tmp/a b\"");
}

// Every string of up to five characters drawn from the awkward ones comes back
// whole, alone and beside another word.
TEST(QuoteArgument, RoundTripsThroughSplitCommandLine)
{
    const std::string alphabet = " \t\"\\a";
    std::vector<std::string> strings{""};
    for (std::size_t begin = 0, length = 0; length < 5; ++length) {
        // The range from begin to end holds the strings of the current length. The end is fixed
        // before the loop because push_back grows the vector, and the loop would otherwise chase
        // its own output. Five rounds give 1 + 5 + 25 + 125 + 625 + 3125 = 3906 strings.
        const std::size_t end = strings.size();
        for (std::size_t i = begin; i < end; ++i)
            for (const char c : alphabet)
                strings.push_back(strings[i] + c);
        begin = end;
    }
    for (const std::string &s : strings) {
        ASSERT_EQ(splitCommandLine(quoteArgument(s)), Words{s}) << "[" << s << "]";
        // The words after the first show whether a quote was left open or a final backslash
        // escaped the closing quote: either would swallow what follows.
        ASSERT_EQ(splitCommandLine(quoteArgument(s) + " " + quoteArgument(s) + "\t" + "x"),
                  (Words{s, s, "x"}))
            << "[" << s << "]";
    }
}

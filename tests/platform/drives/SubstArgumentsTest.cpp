/*
 * Runs parseSubstArguments over a table of argument lists and compares the variant it returns, so
 * a row pins either a complete request (action, letter, drive, folder) or the exact error text.
 * The rows stand alone and share no state. The printer for SubstRequest serves the failure
 * messages.
 */
#include "platform/drives/Subst.h"

#include <gtest/gtest.h>

using platform::parseSubstArguments;
using platform::SubstRequest;
using Action = SubstRequest::Action;
using Parsed = std::variant<SubstRequest, std::string>;

namespace platform {

// Has to stand in the namespace of SubstRequest: gtest finds PrintTo by argument-dependent lookup
// and would otherwise print the raw bytes of the object.
void PrintTo(const SubstRequest &request, std::ostream *out)
{
    *out << "{action " << static_cast<int>(request.action) << ", letter '" << request.letter
         << "', drive \"" << request.drive << "\", folder \"" << request.folder << "\"}";
}

} // namespace platform

TEST(SubstArguments, ReadLikeTheOriginal)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
        // A row that gives a SubstRequest expects success, one that gives a string expects a
        // refusal with that text.
        Parsed parsed;
    };
    // The drive is checked before the count, so a lone ZZ is an invalid parameter while a lone Z:
    // is a wrong number. With three arguments the message names the third. The letter comes back
    // in upper case but the drive as typed: y: gives 'Y' and "y:".
    const Case cases[] = {
        {"no arguments lists", {}, SubstRequest{}},
        {"map", {"Z:", "/data"}, SubstRequest{Action::Map, 'Z', "Z:", "/data"}},
        {"lower-case letter maps upper case",
         {"y:", "/a b"},
         SubstRequest{Action::Map, 'Y', "y:", "/a b"}},
        {"unmap", {"Z:", "/D"}, SubstRequest{Action::Unmap, 'Z', "Z:", ""}},
        {"unmap lower case", {"b:", "/d"}, SubstRequest{Action::Unmap, 'B', "b:", ""}},
        {"a folder that looks like a switch",
         {"Z:", "/D/."},
         SubstRequest{Action::Map, 'Z', "Z:", "/D/."}},
        {"folder with a leading dash", {"Z:", "-rf"}, SubstRequest{Action::Map, 'Z', "Z:", "-rf"}},
        {"empty folder", {"Z:", ""}, SubstRequest{Action::Map, 'Z', "Z:", ""}},
        {"two letters", {"ZZ:", "/data"}, "Invalid parameter - ZZ:"},
        {"letter without colon", {"ZZ", "/data"}, "Invalid parameter - ZZ"},
        {"double colon", {"Z::", "/data"}, "Invalid parameter - Z::"},
        {"path as letter", {"../x:", "/data"}, "Invalid parameter - ../x:"},
        {"no letter", {":", "/data"}, "Invalid parameter - :"},
        {"empty drive", {"", "/data"}, "Invalid parameter - "},
        {"option as letter", {"-h:", "/data"}, "Invalid parameter - -h:"},
        {"ampersand as letter", {"&:", "/data"}, "Invalid parameter - &:"},
        {"digit as letter", {"1:", "/data"}, "Invalid parameter - 1:"},
        {"non-ASCII letter", {"Ä:", "/data"}, "Invalid parameter - Ä:"},
        {"switch first", {"/D", "Z:"}, "Invalid parameter - /D"},
        {"drive alone", {"Z:"}, "Incorrect number of parameters - Z:"},
        {"too many", {"Z:", "/a", "b"}, "Incorrect number of parameters - b"},
        {"bad letter before count", {"ZZ"}, "Invalid parameter - ZZ"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseSubstArguments(c.arguments), c.parsed) << c.name;
}

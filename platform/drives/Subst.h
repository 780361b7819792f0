#pragma once

#include "platform/DriveLinks.h"
#include "platform/DrivesFolder.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// What a SUBST command line asks for.
struct SubstRequest
{
    enum class Action { List, Map, Unmap };
    Action action = Action::List;
    char letter = 0;    // 'A' to 'Z' for Map and Unmap
    std::string drive;  // the drive argument as given, for messages
    std::string folder; // Map only: the folder argument as given
    bool operator==(const SubstRequest &) const = default;
};

// Reads the arguments of SUBST (without the program name): none lists; a drive
// (one ASCII letter and a colon, any case) and a folder maps; a drive and "/D"
// (any case) unmaps. Anything else gives the message SUBST answers with, such as
// "Invalid parameter - ZZ" or "Incorrect number of parameters - Z:". Pure.
std::variant<SubstRequest, std::string>
parseSubstArguments(const std::vector<std::string> &arguments);

// The mappings in `drives`, sorted by letter, one line each as "Z:\: => /target".
// Only symbolic links named like a drive count. Throws platform::Error when the
// folder cannot be read.
std::vector<std::string> listMappings(const std::filesystem::path &drives);

// Maps `letter` to `folder` by a new link in the open folder `drives` pointing
// at the absolute, lexically normal form of `folder`, and returns that text.
// Never replaces anything. Throws platform::Error with SUBST's message when the
// drive is already there, the folder is not an existing folder, or the link
// cannot be made.
std::string mapDrive(const OpenDrivesFolder &drives, char letter, const std::string &folder);

// Removes the link of `letter` from the open folder `drives`. Throws platform::Error with SUBST's
// message "Invalid parameter - <drive>" when there is no such link or its target
// is not what mapDrive makes (an absolute, lexically normal path); anything else
// of that name is left alone.
void unmapDrive(const OpenDrivesFolder &drives, char letter, const std::string &drive);

// Carries out a parsed request on `drives`; returns the lines of the listing
// for List, none for the other actions. A Map that is done sets `made`, when
// given, to the text of the link it made. Publishes nothing. Throws
// platform::Error as the operations above do.
std::vector<std::string> carryOutSubst(const SubstRequest &request, const OpenDrivesFolder &drives,
                                       std::string *made = nullptr);

// carryOutSubst, and after a map or an unmap, publishes the mappings as places
// (publishPlaces). Throws as carryOutSubst does.
std::vector<std::string> runSubst(const SubstRequest &request, const OpenDrivesFolder &drives);

} // namespace platform

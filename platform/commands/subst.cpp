// The SUBST stand-in: "subst" lists the mappings, "subst X: FOLDER" maps,
// "subst X: /D" unmaps, each a symbolic link in the drives folder.

#include "platform/drives/SubstProgram.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    return platform::runSubstProgram(std::vector<std::string>(argv + 1, argv + argc));
}

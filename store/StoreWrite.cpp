/*
 * Writes slot values to the store, turning the platform's yes or no into 1 or 0, and starts the
 * command that removes a drive letter.
 */
#include "store/Module1.h"

#include "platform/profile/ProfileFile.h"
#include "platform/programs/ProgramStart.h"

namespace Module1 {

std::int16_t SetIniValue(const std::string &section, const std::string &key,
                         const std::string &value)
{
    return platform::writePrivateProfileString(section, key, value, StoreFileName) ? 1 : 0;
}

void UnmapLetter(const std::string &letter)
{
    platform::startProgram("SUBST " + letter + ": /D", platform::WindowStyle::Hidden);
}

} // namespace Module1

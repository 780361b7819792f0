#include "store/Module1.h"

#include "platform/ProfileFile.h"
#include "platform/ProgramStart.h"
#include "platform/ShortPath.h"

namespace Module1 {

std::string SlotKey(std::int16_t slot)
{
    return std::to_string(slot);
}

std::string GetIniValue(const std::string &section, const std::string &key)
{
    return platform::getPrivateProfileString(section, key, "", StoreFileName);
}

std::string GetShortPath(const std::string &path)
{
    return platform::shortPathName(path);
}

void MapFolder(const std::string &letter, const std::string &folder)
{
    const std::string shortFolder = GetShortPath(folder);
    platform::startProgram("command.com /c SUBST " + letter + ": " + shortFolder,
                           platform::WindowStyle::Hidden);
}

} // namespace Module1

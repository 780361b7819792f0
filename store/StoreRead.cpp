#include "store/Module1.h"

#include "platform/profile/ProfileFile.h"
#include "platform/programs/ProgramStart.h"
#include "platform/programs/ShortPath.h"

#include <algorithm>

namespace Module1 {

std::string SlotKey(std::int16_t slot)
{
    return std::to_string(slot);
}

const std::vector<std::string_view> &StoreSnapshot::sections()
{
    // Made once: the manager takes a snapshot at every rebuild of its list.
    static const std::vector<std::string_view> names{DriveSection, FolderSection, VolumesSection,
                                                     platform::OptionsSection};
    return names;
}

std::string GetIniValue(const std::string &section, const std::string &key)
{
    // The value ends at its first NUL, as it does in the buffer the callers
    // read: a NUL that a foreign hand put into the file must not carry what
    // follows it into a letter or a command line.
    std::string value = platform::getPrivateProfileString(section, key, "", StoreFileName);
    value.resize(std::min(value.size(), value.find('\0')));
    return value;
}

std::string GetShortPath(const std::string &path)
{
    return platform::shortPathName(path);
}

namespace {

// SUBST reads a folder argument "/D" as its unmap switch: the root folder of that
// name goes as "/D/.", which names the same folder and maps it.
std::string substFolderArgument(std::string shortFolder)
{
    if (shortFolder == "/D" || shortFolder == "/d")
        shortFolder += "/.";
    return shortFolder;
}

} // namespace

std::string MapCommandLine(const std::string &letter, const std::string &folder)
{
    return "command.com /c SUBST " + letter + ": " + substFolderArgument(GetShortPath(folder));
}

void MapFolder(const std::string &letter, const std::string &folder)
{
    platform::startProgram(MapCommandLine(letter, folder), platform::WindowStyle::Hidden);
}

} // namespace Module1

#include "restorer/Form1.h"

#include "store/Module1.h"

namespace Form1 {

void Form_Load()
{
    using namespace Module1;
    for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
        const std::string key = SlotKey(slot);
        const std::string letter = GetIniValue(DriveSection, key);
        if (letter.empty())
            continue;
        MapFolder(letter, GetIniValue(FolderSection, key));
    }
}

} // namespace Form1

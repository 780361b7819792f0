/*
 * Reads which volume a slot's folder lies on and resolves the folder with its help; slot 3, for
 * instance, uses the keys Volume3 and Inside3.
 */
#include "store/Module1.h"
#include "store/SlotVolumes.h"

namespace Module1 {

std::string VolumeKey(std::int16_t slot)
{
    return "Volume" + SlotKey(slot);
}

std::string InsideKey(std::int16_t slot)
{
    return "Inside" + SlotKey(slot);
}

platform::VolumePlace GetSlotVolume(std::int16_t slot)
{
    return {GetIniValue(VolumesSection, VolumeKey(slot)),
            GetIniValue(VolumesSection, InsideKey(slot))};
}

platform::SlotFolder ResolveSlotFolder(std::int16_t slot, const std::string &storedFolder)
{
    return platform::resolveSlotFolder(storedFolder, GetSlotVolume(slot));
}

} // namespace Module1

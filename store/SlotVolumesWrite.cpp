#include "store/Module1.h"
#include "store/SlotVolumes.h"

namespace Module1 {

void SetSlotVolume(std::int16_t slot, const std::string &folder)
{
    const std::optional<platform::VolumePlace> place = platform::volumePlaceOf(folder);
    // A pair half written would name the new volume with the old path inside
    // it: an inside path that cannot be stored takes the volume with it.
    if (place && SetIniValue(VolumesSection, VolumeKey(slot), place->volume) &&
        SetIniValue(VolumesSection, InsideKey(slot), place->inside))
        return;
    ClearSlotVolume(slot);
}

void ClearSlotVolume(std::int16_t slot)
{
    const platform::VolumePlace kept = GetSlotVolume(slot);
    if (!kept.volume.empty())
        SetIniValue(VolumesSection, VolumeKey(slot), "");
    if (!kept.inside.empty())
        SetIniValue(VolumesSection, InsideKey(slot), "");
}

} // namespace Module1

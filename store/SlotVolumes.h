#pragma once

#include "platform/drives/Volumes.h"

#include <cstdint>
#include <string>

// What the store keeps beside a slot whose folder lies on a volume that comes
// and goes (a USB disk, a card, a disk image, a network share): which volume,
// and where the folder lies inside it, so that a restore finds the folder again
// when the volume comes back under another mount point. The section is
// Sorvane's own; the slot's Drive and Folder values are never changed by it.
// The restorer links only the reading half (SlotVolumesRead.cpp).
namespace Module1 {

// [Volumes] VolumeN: the volume, "UUID=<uuid>" or a share's source as mounted;
// InsideN: the folder's path inside it. N is the slot key, as in the slot
// sections.
inline const std::string VolumesSection = "Volumes";
std::string VolumeKey(std::int16_t slot);
std::string InsideKey(std::int16_t slot);

// What [Volumes] keeps of `slot`, read with GetIniValue (so a pass's
// StoreSnapshot answers); empty values when nothing is kept. Never throws.
platform::VolumePlace GetSlotVolume(std::int16_t slot);

// The folder a restore of `slot` maps, whose Folder value is `storedFolder`:
// that folder when it is there, else the same folder on its volume mounted
// elsewhere, when [Volumes] keeps the volume and it is mounted now
// (platform::resolveSlotFolder). The stored folder is not rewritten. Never throws.
platform::SlotFolder ResolveSlotFolder(std::int16_t slot, const std::string &storedFolder);

// Keeps in [Volumes] the volume of `folder` for `slot`, VolumeN first, then
// InsideN, when the folder lies on a volume that comes and goes; otherwise,
// and when a value cannot be stored, the slot keeps nothing there
// (ClearSlotVolume). Called after the slot's Drive and Folder are written.
// Never throws.
void SetSlotVolume(std::int16_t slot, const std::string &folder);

// Empties the slot's [Volumes] values, when it has any: a slot that never had
// a volume adds no lines to the store. Never throws.
void ClearSlotVolume(std::int16_t slot);

} // namespace Module1

#pragma once

#include "platform/DrivesFolder.h"
#include "platform/FolderFault.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a slot amounts to right now, judged from its two stored values and the
// drives folder alone; the first that applies, in this order.
enum class SlotState {
    Unset,     // the Drive value is empty
    BadLetter, // the Drive value is not one ASCII letter
    Waiting,   // Missing, and `sorvboot --follow` waits for the folder to appear:
               // never judged by slotStatus, only by withWaiting (WaitingSlots.h)
    Missing,   // the Folder does not exist or is not a folder
    Unsafe,    // the drives folder fails its checks: its links cannot be trusted
    Unmapped,  // the drives folder has no entry for the letter
    Taken,     // the letter's entry is not a symbolic link: something else holds it
    Elsewhere, // the link leads to another folder than the slot's
    Transient, // the link leads to the slot's folder, which lies in a folder
               // emptied at logout or at the next boot (transientFolders)
    Live,      // the link leads to the slot's folder
};

// Whether the drive is there and leads to the slot's folder: Live or Transient.
bool isLive(SlotState state);

// What holds a letter's entry that is not a link.
enum class EntryKind { None, Folder, File, Other };

struct SlotStatus
{
    SlotState state = SlotState::Unset;
    EntryKind holder = EntryKind::None; // Taken: what the entry is
    std::string linkTarget;             // Elsewhere, Transient and Live: where the link leads
    FolderFault drivesFault;            // Unsafe: what is wrong with the drives folder
    std::string emptiedFolder;          // Transient: the folder emptied at logout or boot
    std::string awaited;                // Waiting: the folder whose appearance is awaited
    std::string awaitedVolume;          // Waiting: the volume kept for it, if any
    bool operator==(const SlotStatus &) const = default;
};

// The state's word on the command line: "unset", "bad-letter", "waiting", "missing",
// "unsafe", "unmapped", "taken", "elsewhere", "transient", "live".
std::string_view stateWord(SlotState state);

// The status of a slot holding `letter` and `folder` as stored, against the
// drives folder `drives` as its checks found it: a drives folder with a fault
// makes every slot with a letter and a folder Unsafe, since its links may be
// another user's. Only examines (lstat, readlink, stat): nothing is started or
// changed. The link leads to the slot's folder when both name the same folder
// on the same device. A live link whose text, made absolute against `drives`,
// lies inside one of transientFolders() is Transient: the name the drive leads
// by is what the next login restores, so a folder in the home reached through a
// link into /tmp counts by its own name. Never throws.
SlotStatus slotStatus(std::string_view letter, std::string_view folder,
                      const CheckedFolder &drives);

// slotStatus against the drives folder held open (its checks passed when it
// was opened): the link examined in that folder, whatever is at its path now,
// and judged Transient against `transient`, what transientFolders() gave for
// the pass that holds the folder. Never throws.
SlotStatus slotStatus(std::string_view letter, std::string_view folder,
                      const OpenDrivesFolder &drives,
                      const std::vector<std::filesystem::path> &transient);

// slotStatus right after this process made the link of `madeLetter` with the
// text `madeTarget` in the held folder `drives` (SubstPass::madeLetter and
// madeTarget): Live or Transient from what was made, nothing examined, when
// the link is the slot's letter's and its text is `folder` itself; otherwise
// as slotStatus against `drives` and `transient`. Never throws.
SlotStatus slotStatusOfMadeLink(std::string_view letter, std::string_view folder, char madeLetter,
                                std::string_view madeTarget, const OpenDrivesFolder &drives,
                                const std::vector<std::filesystem::path> &transient);

} // namespace platform

#include "restorer/Status.h"

#include "platform/drives/DrivesFolder.h"
#include "platform/drives/SlotState.h"
#include "store/Module1.h"
#include "store/SlotStateText.h"

#include <ostream>

namespace Status {

namespace {

// A field of the line must not break the line or its columns.
std::string field(std::string text)
{
    for (char &c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return text;
}

} // namespace

int PrintSlotStates(std::ostream &out)
{
    using namespace Module1;
    const std::filesystem::path drives = platform::drivesFolder();
    int exitStatus = 0;
    for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
        const std::string key = SlotKey(slot);
        const std::string letter = GetIniValue(DriveSection, key);
        const std::string folder = GetIniValue(FolderSection, key);
        const platform::SlotStatus status = platform::slotStatus(letter, folder, drives);
        if (status.state != platform::SlotState::Unset && status.state != platform::SlotState::Live)
            exitStatus = 1;
        out << slot << '\t' << platform::stateWord(status.state) << '\t' << field(letter) << '\t'
            << field(folder) << '\t' << field(SlotStateReason(status, letter, folder)) << '\n';
    }
    return exitStatus;
}

} // namespace Status

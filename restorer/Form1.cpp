#include "restorer/Form1.h"

#include "platform/DrivesFolder.h"
#include "platform/drives/SubstProgram.h"
#include "platform/places/Places.h"
#include "platform/programs/ProgramStart.h"
#include "store/Module1.h"

#include <optional>

namespace Form1 {

SlotOutcome RestoreSlot(std::int16_t slot)
{
    using namespace Module1;
    const std::string key = SlotKey(slot);
    const std::string letter = GetIniValue(DriveSection, key);
    if (letter.empty())
        return {};
    std::optional<SlotOutcome> here;
    platform::startOrRunHere(
        MapCommandLine(letter, GetIniValue(FolderSection, key)), platform::WindowStyle::Hidden,
        [&](const platform::ResolvedProgram &program) {
            const auto arguments = platform::interpretedSubstArguments(program);
            if (!arguments)
                return false;
            const std::optional<std::string> refusal = platform::runSubstHere(*arguments);
            here = refusal ? SlotOutcome{SlotOutcome::Kind::Refused, *refusal}
                           : SlotOutcome{SlotOutcome::Kind::Mapped, {}};
            return true;
        });
    return here.value_or(SlotOutcome{SlotOutcome::Kind::Started, {}});
}

void Form_Load()
{
    const Module1::StoreSnapshot store;
    // Places left from an earlier login, whose links went with it, go too: the
    // publish makes the places exactly the links there are.
    const auto publish = [] {
        platform::publishPlaces(platform::drivesFolder());
    };
    try {
        for (std::int16_t slot = 0; slot < Module1::SlotCount; ++slot)
            RestoreSlot(slot);
    } catch (...) {
        publish();
        throw;
    }
    publish();
}

} // namespace Form1

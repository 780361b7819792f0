#pragma once

#include <optional>
#include <string>

namespace stress {

// The round a slot of a store text shows, as the "slot" mode of
// stress_store_writer writes it: "Drive" KEY=n and "Folder" KEY=/folder/n.
struct SlotRound
{
    std::optional<long> drive;  // nullopt when the key is missing
    std::optional<long> folder; // nullopt when the key is missing
};

// Reads slot `key` of `text`. Throws std::runtime_error when a value is there but
// is not a round the writer writes: a torn or mixed-up store.
SlotRound slotRoundOf(const std::string &text, const std::string &key);

} // namespace stress

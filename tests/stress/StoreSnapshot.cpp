/*
 * Reads the round numbers one slot shows in a store text: slotRoundOf looks the key up in both
 * sections, and roundOf parses each value.
 */
#include "tests/stress/StoreSnapshot.h"

#include "platform/profile/ProfileFormat.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace stress {

namespace {

std::optional<long> roundOf(const std::optional<std::string> &value, std::string_view prefix)
{
    if (!value)
        return std::nullopt;
    const std::string_view text(*value);
    long round = 0;
    const char *end = text.data() + text.size();
    // The number must fill the whole rest: "/folder/12" gives 12, "/folder/12x" throws. Missing or
    // overflowing digits leave round at 0 and throw too.
    if (!text.starts_with(prefix) ||
        std::from_chars(text.data() + prefix.size(), end, round).ptr != end || round <= 0)
        throw std::runtime_error("not a round of the writer: \"" + *value + "\"");
    return round;
}

} // namespace

SlotRound slotRoundOf(const std::string &text, const std::string &key)
{
    return {roundOf(platform::findProfileValue(text, "Drive", key), ""),
            roundOf(platform::findProfileValue(text, "Folder", key), "/folder/")};
}

} // namespace stress

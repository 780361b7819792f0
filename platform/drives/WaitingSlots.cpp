/*
 * Turns a follower's list of waiting slots into tab-separated text and back, and uses such a list
 * to tell a waiting slot from a missing one. The writer leaves out a slot it cannot represent,
 * while the reader refuses the whole text at the first line out of shape. The two share one
 * layout, so a change to the fields has to be made in both.
 */
#include "platform/drives/WaitingSlots.h"

#include "platform/Ascii.h"

#include <charconv>

namespace platform {

namespace {

constexpr std::string_view VersionLine = "sorvane-waiting 3";
constexpr std::string_view FollowerField = "follower";

bool fitsOneField(std::string_view text)
{
    return text.find_first_of("\t\r\n") == std::string_view::npos;
}

// Empty fields are kept: "4\tZ\t/a\t/a\t" gives five parts, the last one empty, so a slot without
// a volume still has its full count. The parts point into the caller's text.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = line.find('\t');
        parts.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        line.remove_prefix(end + 1);
    }
}

} // namespace

SlotStatus withWaiting(SlotStatus status, int slot, std::string_view letter,
                       std::string_view folder, const std::vector<WaitingSlot> &waiting)
{
    if (status.state != SlotState::Missing)
        return status;
    // A later match would overwrite an earlier one; a parsed list holds each slot number once.
    for (const WaitingSlot &entry : waiting) {
        if (entry.slot == slot && entry.letter == letter && entry.folder == folder) {
            status.state = SlotState::Waiting;
            status.awaited = entry.awaited;
            status.awaitedVolume = entry.volume;
        }
    }
    return status;
}

std::string formatWaitingSlots(const WaitingList &list)
{
    std::string text = std::string(VersionLine) + '\n' + std::string(FollowerField) + '\t' +
                       std::to_string(list.follower) + '\n';
    // Written in the order given: entries must rise by slot number, or parseWaitingSlots refuses
    // the text.
    for (const WaitingSlot &slot : list.entries) {
        if (!fitsOneField(slot.letter) || !fitsOneField(slot.folder) ||
            !fitsOneField(slot.awaited) || !fitsOneField(slot.volume))
            continue;
        text += std::to_string(slot.slot) + '\t' + slot.letter + '\t' + slot.folder + '\t' +
                slot.awaited + '\t' + slot.volume + '\n';
    }
    return text;
}

std::optional<WaitingList> parseWaitingSlots(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its end means a text cut short.
        if (end == std::string_view::npos)
            return std::nullopt;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines[0] != VersionLine)
        return std::nullopt;
    const std::vector<std::string_view> follower = fields(lines[1]);
    WaitingList list;
    if (follower.size() != 2 || follower[0] != FollowerField ||
        !parseDecimal(follower[1], list.follower) || list.follower <= 0)
        return std::nullopt;
    for (std::size_t line = 2; line < lines.size(); ++line) {
        const std::vector<std::string_view> parts = fields(lines[line]);
        int slot = -1;
        if (parts.size() != 5 || parts[0].size() != 1)
            return std::nullopt;
        // A character that is no digit leaves -1 in place, which the range check refuses.
        std::from_chars(parts[0].data(), parts[0].data() + 1, slot);
        // Strictly rising: 2 then 5 passes, 2 then 2 does not.
        if (slot < 0 || slot > 9 || (!list.entries.empty() && slot <= list.entries.back().slot))
            return std::nullopt;
        list.entries.push_back({slot, std::string(parts[1]), std::string(parts[2]),
                                std::string(parts[3]), std::string(parts[4])});
    }
    return list;
}

} // namespace platform

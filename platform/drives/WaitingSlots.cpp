#include "platform/drives/WaitingSlots.h"

#include <charconv>

namespace platform {

namespace {

constexpr std::string_view VersionLine = "sorvane-waiting 2";

bool fitsOneField(std::string_view text)
{
    return text.find_first_of("\t\r\n") == std::string_view::npos;
}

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
    for (const WaitingSlot &entry : waiting) {
        if (entry.slot == slot && entry.letter == letter && entry.folder == folder) {
            status.state = SlotState::Waiting;
            status.awaited = entry.awaited;
            status.awaitedVolume = entry.volume;
        }
    }
    return status;
}

std::string formatWaitingSlots(const std::vector<WaitingSlot> &slots)
{
    std::string text = std::string(VersionLine) + '\n';
    for (const WaitingSlot &slot : slots) {
        if (!fitsOneField(slot.letter) || !fitsOneField(slot.folder) ||
            !fitsOneField(slot.awaited) || !fitsOneField(slot.volume))
            continue;
        text += std::to_string(slot.slot) + '\t' + slot.letter + '\t' + slot.folder + '\t' +
                slot.awaited + '\t' + slot.volume + '\n';
    }
    return text;
}

std::optional<std::vector<WaitingSlot>> parseWaitingSlots(std::string_view text)
{
    if (!text.starts_with(VersionLine) || text.substr(VersionLine.size(), 1) != "\n")
        return std::nullopt;
    text.remove_prefix(VersionLine.size() + 1);
    std::vector<WaitingSlot> slots;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::vector<std::string_view> parts = fields(text.substr(0, end));
        text.remove_prefix(end + 1);
        int slot = -1;
        if (parts.size() != 5 || parts[0].size() != 1)
            return std::nullopt;
        std::from_chars(parts[0].data(), parts[0].data() + 1, slot);
        if (slot < 0 || slot > 9 || (!slots.empty() && slot <= slots.back().slot))
            return std::nullopt;
        slots.push_back({slot, std::string(parts[1]), std::string(parts[2]), std::string(parts[3]),
                         std::string(parts[4])});
    }
    return slots;
}

} // namespace platform

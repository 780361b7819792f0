/*
 * Writes the result of a restore as lines of tab-separated text and reads that text back. Both
 * ways share the version line, the time key and the result words, so a change to one of them
 * changes what can be read as well as what is written. Reading is all or nothing: one line out of
 * shape makes the whole report nullopt. Control characters are replaced on writing, so a field
 * that held one does not come back as it was.
 */
#include "platform/drives/LoginReport.h"

#include "platform/Ascii.h"

#include <array>
#include <charconv>

namespace platform {

namespace {

constexpr std::string_view VersionLine = "sorvane-last-restore 1";
constexpr std::string_view TimeKey = "time\t";

// Indexed by the value of LoginResult, so the words must stay in the enum's order:
// LoginResult::Failed is 5 and finds "failed". A value past the end makes at() throw.
constexpr std::array<std::string_view, 7> ResultWords = {
    "unset", "mapped", "skipped", "refused", "started", "failed", "not-run",
};

// Keeps empty parts, so n separators give n + 1 parts: "a\t\tb" gives "a", "" and "b". An empty
// reason thus still holds its column. The parts are views into the text behind `line`.
std::vector<std::string_view> split(std::string_view line, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = line.find(separator);
        parts.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        line.remove_prefix(end + 1);
    }
}

// "slot<TAB>result<TAB>letter<TAB>folder<TAB>reason" appended to `text`, built
// in place: a report is written at every login.
void appendSlotFields(std::string &text, std::size_t slot, const LoginSlot &entry)
{
    text.append(std::to_string(slot)).append(1, '\t');
    text.append(ResultWords.at(static_cast<std::size_t>(entry.result))).append(1, '\t');
    appendControlsShown(text, entry.letter);
    text.append(1, '\t');
    appendControlsShown(text, entry.folder);
    text.append(1, '\t');
    appendControlsShown(text, entry.reason);
}

// Tries the values from 0 up to Live, so a state numbered after Live would not be found.
std::optional<SlotState> stateOfWord(std::string_view word)
{
    for (int state = 0; state <= static_cast<int>(SlotState::Live); ++state) {
        if (stateWord(static_cast<SlotState>(state)) == word)
            return static_cast<SlotState>(state);
    }
    return std::nullopt;
}

std::optional<LoginResult> resultOfWord(std::string_view word)
{
    for (std::size_t index = 0; index < ResultWords.size(); ++index) {
        if (ResultWords[index] == word)
            return static_cast<LoginResult>(index);
    }
    return std::nullopt;
}

std::optional<LoginSlot> parseSlotLine(std::string_view line, std::size_t expectedSlot)
{
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() != 6)
        return std::nullopt;
    std::size_t slot = 0;
    const auto [end, error] =
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), slot);
    // The number must fill the field and match the line's place: "3x" stops before the end, and
    // slot 4 where 3 is expected means a line is lost or out of order.
    if (error != std::errc() || end != fields[0].data() + fields[0].size() || slot != expectedSlot)
        return std::nullopt;
    const std::optional<LoginResult> result = resultOfWord(fields[1]);
    const std::optional<SlotState> after = stateOfWord(fields[5]);
    if (!result || !after)
        return std::nullopt;
    return LoginSlot{*result, std::string(fields[2]), std::string(fields[3]),
                     std::string(fields[4]), *after};
}

} // namespace

std::string_view loginResultWord(LoginResult result)
{
    return ResultWords.at(static_cast<std::size_t>(result));
}

std::string formatLoginSlots(const std::vector<LoginSlot> &results)
{
    std::string text;
    for (std::size_t slot = 0; slot < results.size(); ++slot) {
        appendSlotFields(text, slot, results[slot]);
        text.append(1, '\n');
    }
    return text;
}

std::string formatLoginReport(const LoginReport &report)
{
    std::string text;
    text.append(VersionLine).append(1, '\n').append(TimeKey);
    appendControlsShown(text, report.time);
    text.append(1, '\n');
    for (std::size_t slot = 0; slot < report.results.size(); ++slot) {
        appendSlotFields(text, slot, report.results[slot]);
        text.append(1, '\t').append(stateWord(report.results[slot].after)).append(1, '\n');
    }
    return text;
}

std::optional<LoginReport> parseLoginReport(std::string_view text)
{
    // Each line is written with its line feed, so text without one at the end was cut short.
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    // Left in place, the last line feed would make split return an empty extra line, which would
    // fail as a slot.
    text.remove_suffix(1);
    const std::vector<std::string_view> lines = split(text, '\n');
    if (lines.size() < 2 || lines[0] != VersionLine || !lines[1].starts_with(TimeKey))
        return std::nullopt;
    LoginReport report{std::string(lines[1].substr(TimeKey.size())), {}};
    for (std::size_t index = 2; index < lines.size(); ++index) {
        std::optional<LoginSlot> slot = parseSlotLine(lines[index], index - 2);
        if (!slot)
            return std::nullopt;
        report.results.push_back(std::move(*slot));
    }
    return report;
}

} // namespace platform

/*
 * Finds a user's name and home folder by scanning password file text line by line. passwordEntry
 * reads the file and passes its text to passwordEntryIn, which needs no file access of its own.
 */
#include "platform/PasswordFile.h"

#include "platform/PlatformError.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

const char *const PasswordFilePath = "/etc/passwd";

// name:password:uid:gid:gecos:home:shell
constexpr std::size_t Fields = 7;

} // namespace

std::optional<PasswordEntry> passwordEntryIn(std::string_view table, uid_t uid)
{
    // Ids are compared as decimal text, so a field written "01000" does not match 1000.
    const std::string number = std::to_string(uid);
    for (std::string_view rest = table; !rest.empty();) {
        // Without a final newline, find gives npos, and min makes the rest of the text the last
        // line.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        std::array<std::string_view, Fields> field;
        std::size_t count = 0;
        for (; count < Fields; ++count) {
            const std::size_t colon = std::min(line.find(':'), line.size());
            field[count] = line.substr(0, colon);
            if (colon == line.size()) {
                // Counts the last field, which no colon ends: six colons give 7, while five give 6
                // and the line is skipped below.
                ++count;
                break;
            }
            line.remove_prefix(colon + 1);
        }
        if (count < Fields || field[0].empty() || field[2] != number)
            continue;
        return PasswordEntry{std::string(field[0]), std::string(field[5])};
    }
    return std::nullopt;
}

std::optional<PasswordEntry> passwordEntry(uid_t uid)
{
    try {
        if (const std::optional<std::string> table = readRegularFile(PasswordFilePath))
            return passwordEntryIn(*table, uid);
    } catch (const Error &) {
        // Unreadable: the user has no entry we can know of.
    }
    return std::nullopt;
}

} // namespace platform

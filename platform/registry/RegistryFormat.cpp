/*
 * Turns the text of a registry export into a map of keys and their values. parseRegistryExport
 * brings the text to UTF-8, cuts it into lines and checks the header, then hands the lines to
 * ExportParser. There the main loop and the hex reader share one cursor, so that a byte list can
 * run over several lines. The lines are views, so the text under them must outlive the parse,
 * while the resulting hive owns its strings. RegistryNameLess orders the hive, which makes
 * spellings that differ only in ASCII case meet in one entry.
 */
#include "platform/registry/RegistryFormat.h"

#include "platform/Ascii.h"
#include "platform/Utf16.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Version4Header = "REGEDIT4";
constexpr std::string_view Version5Header = "Windows Registry Editor Version 5.00";

// Cuts at each '\n' and drops one '\r' before it: "a\r\nb" gives "a" and "b". A newline at the
// very end adds no empty line. The results point into `text`.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<unsigned> hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    const char lower = lowerAscii(c);
    if (lower >= 'a' && lower <= 'f')
        return static_cast<unsigned>(lower - 'a' + 10);
    return std::nullopt;
}

// A number of 1 to `maxDigits` hex digits making up all of `text`.
std::optional<std::uint32_t> parseHexNumber(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const std::optional<unsigned> digit = hexDigit(c);
        if (!digit)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 1 << 4 | 15 = 31. The
        // callers allow at most 8 digits, so nothing is shifted out of the 32 bits.
        value = value << 4 | *digit;
    }
    return value;
}

// A quoted string starting at text[0] == '"', with \\ and \" unescaped; any other
// backslash stands for itself. Sets `rest` to what follows the closing quote.
std::optional<std::string> parseQuoted(std::string_view text, std::string_view &rest)
{
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return out;
        }
        // Steps over the backslash alone, so the character after it is added as it is and an
        // escaped quote does not end the string.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'))
            ++i;
        out += text[i];
    }
    // There was no closing quote; `rest` has not been touched.
    return std::nullopt;
}

// One line's part of a hex byte list: "00,1f,..." with an optional trailing
// comma, and a trailing backslash when the list goes on in the next line.
bool parseHexSegment(std::string_view segment, std::string &bytes, bool &continued)
{
    segment = trimmedBlanks(segment);
    continued = !segment.empty() && segment.back() == '\\';
    if (continued)
        segment = trimmedBlanks(segment.substr(0, segment.size() - 1));
    // A trailing comma leaves an empty segment, which ends the loop, while an empty item between
    // two commas fails. Bytes read before a failure stay in `bytes`, so the caller has to drop
    // them.
    while (!segment.empty()) {
        const std::size_t comma = segment.find(',');
        const std::optional<std::uint32_t> byte =
            parseHexNumber(trimmedBlanks(segment.substr(0, comma)), 2);
        if (!byte)
            return false;
        bytes += static_cast<char>(*byte);
        if (comma == std::string_view::npos)
            break;
        segment.remove_prefix(comma + 1);
    }
    return true;
}

struct ParsedValue
{
    std::string name;
    RegistryValue value;
};

// Reads the lines once from front to back. `next_` is the first line not yet used, and `current_`
// the key that takes the values, null while there is none. An object serves for one parse, since
// parse() moves the hive out.
class ExportParser
{
public:
    ExportParser(std::vector<std::string_view> lines, bool version5)
        : lines_(std::move(lines)), version5_(version5)
    {}

    RegistryHive parse(std::size_t firstLine)
    {
        for (next_ = firstLine; next_ < lines_.size();) {
            // The cursor moves on before the line is handled, so parseHex finds the first
            // continuation line at `next_`.
            const std::string_view line = trimmedBlanks(lines_[next_++]);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[')
                openKey(line);
            else if (line.front() == '"' || line.front() == '@')
                addValue(line);
        }
        return std::move(hive_);
    }

private:
    void openKey(std::string_view line)
    {
        // Cleared first, so that values under a rejected key line do not land in the key before
        // it.
        current_ = nullptr;
        if (line.size() < 3 || line.back() != ']' || line[1] == '-')
            return;
        // Creates the key even if no values follow, or finds it again when it is repeated. The
        // pointer stays good as more keys come in, because a std::map does not move its elements.
        current_ = &hive_[std::string(line.substr(1, line.size() - 2))];
    }

    void addValue(std::string_view line)
    {
        // Parsed even without a key, so that its continuation lines are used up.
        std::optional<ParsedValue> parsed = parseValue(line);
        if (parsed && current_)
            (*current_)[parsed->name] = std::move(parsed->value);
    }

    std::optional<ParsedValue> parseValue(std::string_view line)
    {
        ParsedValue parsed;
        std::string_view rest;
        if (line.front() == '@') {
            rest = line.substr(1);
        } else {
            std::optional<std::string> name = parseQuoted(line, rest);
            if (!name)
                return std::nullopt;
            parsed.name = std::move(*name);
        }
        rest = trimmedBlanks(rest);
        if (rest.empty() || rest.front() != '=')
            return std::nullopt;
        std::optional<RegistryValue> value = parseData(trimmedBlanks(rest.substr(1)));
        if (!value)
            return std::nullopt;
        parsed.value = std::move(*value);
        return parsed;
    }

    std::optional<RegistryValue> parseData(std::string_view data)
    {
        if (!data.empty() && data.front() == '"') {
            std::string_view after;
            std::optional<std::string> text = parseQuoted(data, after);
            if (!text || !trimmedBlanks(after).empty())
                return std::nullopt;
            return RegistryValue{REG_SZ, *text + '\0'};
        }
        if (startsWithIgnoringAsciiCase(data, "dword:")) {
            const std::optional<std::uint32_t> number = parseHexNumber(data.substr(6), 8);
            if (!number)
                return std::nullopt;
            std::string bytes;
            // Lowest byte first, as a DWORD lies in memory: dword:00000102 gives the bytes 02 01
            // 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                bytes += static_cast<char>(*number >> shift & 0xFF);
            return RegistryValue{REG_DWORD, bytes};
        }
        if (startsWithIgnoringAsciiCase(data, "hex"))
            return parseHex(data.substr(3));
        // A deletion such as "name"=- ends here too, which is how it gets skipped.
        return std::nullopt;
    }

    // After "hex": ":bytes" for binary data or "(type):bytes".
    std::optional<RegistryValue> parseHex(std::string_view data)
    {
        RegistryValue value{REG_BINARY, {}};
        if (!data.empty() && data.front() == '(') {
            const std::size_t close = data.find(')');
            if (close == std::string_view::npos)
                return std::nullopt;
            // The type is hexadecimal as well: hex(b) gives 11, which is REG_QWORD.
            const std::optional<std::uint32_t> type = parseHexNumber(data.substr(1, close - 1), 8);
            if (!type)
                return std::nullopt;
            value.type = *type;
            data.remove_prefix(close + 1);
        }
        if (data.empty() || data.front() != ':')
            return std::nullopt;
        bool continued = false;
        if (!parseHexSegment(data.substr(1), value.data, continued))
            return std::nullopt;
        while (continued) {
            // A line that is no part of the list is left for the main loop: the
            // value breaks off there, and that line may be a key or a value of its own.
            if (next_ == lines_.size() || !parseHexSegment(lines_[next_], value.data, continued))
                return std::nullopt;
            ++next_;
        }
        // Converted only once the whole list is joined, as a line may end between the two bytes of
        // a UTF-16 unit. In a REGEDIT4 export the bytes stay as written.
        if (version5_ &&
            (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ))
            value.data = utf16LeToUtf8(value.data);
        return value;
    }

    std::vector<std::string_view> lines_;
    bool version5_;
    std::size_t next_ = 0;
    RegistryHive hive_;
    RegistryValues *current_ = nullptr;
};

} // namespace

// Compares as unsigned bytes, so that non-ASCII bytes sort after ASCII ones whether or not char is
// signed. When one name begins the other, the shorter comes first; names sharing a prefix lie
// together, which a prefix search with lower_bound needs.
bool RegistryNameLess::operator()(std::string_view left, std::string_view right) const
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char l = lowerAscii(left[i]);
        const char r = lowerAscii(right[i]);
        if (l != r)
            return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
    }
    return left.size() < right.size();
}

RegistryHive parseRegistryExport(std::string_view text)
{
    // Declared out here because `text`, and later the lines, may point into it until the parse is
    // done.
    std::string decoded;
    if (text.starts_with(Utf16LeByteOrderMark)) {
        decoded = utf16LeToUtf8(text.substr(Utf16LeByteOrderMark.size()));
        text = decoded;
    } else if (text.starts_with(Utf8Bom)) {
        text.remove_prefix(Utf8Bom.size());
    }
    std::vector<std::string_view> lines = splitLines(text);
    std::size_t header = 0;
    while (header < lines.size() && trimmedBlanks(lines[header]).empty())
        ++header;
    if (header == lines.size())
        return {};
    const std::string_view first = trimmedBlanks(lines[header]);
    if (first != Version4Header && first != Version5Header)
        return {};
    // `first` views the text and not the vector, so it stays valid when `lines` is moved away.
    return ExportParser(std::move(lines), first == Version5Header).parse(header + 1);
}

} // namespace platform

/*
 * Parses mountinfo text into entries and translates paths between where a mount shows them and
 * where they lie inside its file system. parseMountInfo cuts the text into lines and keeps those
 * parseMountInfoLine accepts; mountHolding then picks the entry for a folder. insidePath and
 * folderAt are opposite directions of one step: take off one prefix with below, put on the other
 * with joined. That arithmetic relies on normal absolute paths and on pathHolds being true for the
 * prefix taken off.
 */
#include "platform/drives/MountInfo.h"

#include "platform/Ascii.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The fields of a line, split at every blank: the kernel escapes the blanks
// inside a field, so an empty field (two blanks) is a field all the same.
std::vector<std::string_view> blankSeparated(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(' ', start);
        // With no further blank, `end` is npos and the length is far too large; substr cuts it to
        // the rest of the line.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// Absolute, no empty, "." or ".." component, no trailing '/' but the root's.
bool isNormalAbsolute(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    if (path == "/")
        return true;
    // Starts behind the leading '/'. A trailing '/' leaves an empty last component, so "/a/" is
    // refused here too.
    for (std::size_t start = 1;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// `path` below `folder` (which holds it): "" for the folder itself, else from
// the '/' that begins the rest.
std::string_view below(std::string_view folder, std::string_view path)
{
    // The root is its own case because its '/' also begins the rest: "/a" below "/" is "/a", while
    // "/media/usb/a" below "/media/usb" drops ten characters to give "/a".
    return folder == "/" ? (path == "/" ? std::string_view() : path) : path.substr(folder.size());
}

std::string joined(std::string_view folder, std::string_view rest)
{
    if (rest.empty())
        return std::string(folder);
    // `rest` brings its own '/', so adding it to the root would give "//a".
    return folder == "/" ? std::string(rest) : std::string(folder) + std::string(rest);
}

constexpr std::array<std::string_view, 11> ShareTypes = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "sshfs", "davfs",
};

} // namespace

std::string decodeMountField(std::string_view field)
{
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape cut short by the end of the field fails the length test and stays as written.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

std::optional<MountEntry> parseMountInfoLine(std::string_view line)
{
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    const std::vector<std::string_view> fields = blankSeparated(line);
    // Six fields come before the optional ones, so the search starts at index 6 and an earlier
    // field that is just "-" is not taken for the separator. min keeps the start within a shorter
    // line.
    const auto separator = std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6),
                                     fields.end(), std::string_view("-"));
    // Three places from the separator on guarantee that separator[1] and separator[2] exist. In
    // the line above, "-" is field 7 of 11, which leaves 4; without a separator the distance is 0.
    if (fields.size() < 6 || fields.end() - separator < 3)
        return std::nullopt;
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    MountEntry entry;
    if (!parseDecimal(fields[0], entry.id) || colon == std::string_view::npos ||
        !parseDecimal(device.substr(0, colon), entry.major) ||
        !parseDecimal(device.substr(colon + 1), entry.minor))
        return std::nullopt;
    entry.root = decodeMountField(fields[3]);
    entry.mountPoint = decodeMountField(fields[4]);
    entry.type = decodeMountField(separator[1]);
    entry.source = decodeMountField(separator[2]);
    if (entry.root.empty() || entry.root.front() != '/' || entry.mountPoint.empty() ||
        entry.mountPoint.front() != '/')
        return std::nullopt;
    return entry;
}

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> table;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a line feed ends at the end of the text; `start` then passes the
        // size and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (auto entry = parseMountInfoLine(text.substr(start, end - start)))
            table.push_back(std::move(*entry));
        start = end + 1;
    }
    return table;
}

bool pathHolds(std::string_view folder, std::string_view path)
{
    // The root needs its own test: the check below looks for a '/' after the folder's text, and in
    // "/a" that place holds 'a'.
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

const MountEntry *mountHolding(const std::vector<MountEntry> &table, std::string_view folder,
                               std::optional<unsigned> mountId)
{
    const MountEntry *best = nullptr;
    for (const MountEntry &entry : table) {
        if (!pathHolds(entry.mountPoint, folder))
            continue;
        if (mountId && entry.id != *mountId)
            continue;
        // Equal length here means the same mount point, since both are beginnings of `folder`; >=
        // lets the later entry win. The pointer leads into `table`.
        if (!best || entry.mountPoint.size() >= best->mountPoint.size())
            best = &entry;
    }
    return best;
}

bool isShareType(std::string_view type)
{
    return type == "fuse" || type.starts_with("fuse.") ||
           std::find(ShareTypes.begin(), ShareTypes.end(), type) != ShareTypes.end();
}

std::string insidePath(const MountEntry &mount, std::string_view folder)
{
    // With root "/export" shown at "/mnt/data", the folder "/mnt/data/a" leaves "/a" and becomes
    // "/export/a".
    return joined(mount.root, below(mount.mountPoint, folder));
}

std::optional<std::string> folderAt(const MountEntry &mount, std::string_view inside)
{
    // pathHolds compares text only, so "/export/../x" would pass as lying below "/export"; the
    // normal form is therefore checked first.
    if (!isNormalAbsolute(inside) || !pathHolds(mount.root, inside))
        return std::nullopt;
    return joined(mount.mountPoint, below(mount.root, inside));
}

} // namespace platform

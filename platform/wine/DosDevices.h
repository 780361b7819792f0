#pragma once

#include "platform/PlatformError.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The drive letters of one Wine prefix: the entries of its dosdevices folder
// ("c:" -> "../drive_c", "z:" -> "/", "d::" -> "/dev/sr0"). Nothing else of a
// prefix is ever opened, read or written.
namespace platform::wine {

// What a letter is in a prefix: Sorvane's link is there; some other entry holds
// the letter ("y:" or "Y:" that is not Sorvane's, or the device entry "y::");
// or the prefix has no entry for it.
enum class LetterState { There, Held, Missing };

// Where Sorvane's letter links in a prefix lead.
enum class LetterLinks {
    // To the drives folder's link of the letter, so a letter lives and dies with
    // its mapping.
    DrivesFolder,
    // To the mapped folder itself: for a prefix in a Flatpak's own folder, whose
    // sandbox cannot see the drives folder in the runtime folder.
    Folder,
};

// "there", "held" or "missing", as the restorer's status prints them.
std::string_view letterStateName(LetterState state);

// The target of Sorvane's link for `letter`: the drives folder's link of that
// letter, "<absolute drives folder>/Z:". A prefix's entry is Sorvane's exactly
// when it is a symbolic link named after the lower-case letter ("z:") whose
// target, read as text and never followed, is this string byte for byte. A link
// into another drives folder, or written another way, belongs to someone else.
std::string sorvaneTarget(const std::filesystem::path &drives, char letter);

// The target of Sorvane's link to the mapped folder `folder` (absolute,
// lexically normal, as the drives folder's links hold it): the folder followed
// by "/.", "/home/u/Music/." or "/." for the root. A prefix's entry of
// LetterLinks::Folder is Sorvane's exactly when it is a symbolic link named
// after the lower-case letter whose target, read as text and never followed, is
// such a string for some absolute, lexically normal folder. Neither Wine,
// winecfg nor Bottles writes a folder that way, and the mark is in the link
// itself, so a letter is known as Sorvane's with its mapping gone: after an
// unmap, at the next login, and for an unpublish.
std::string folderTarget(std::string_view folder);

// Whether `target` is the text folderTarget makes for some folder.
bool isFolderTarget(std::string_view target);

// Why a prefix is left alone, as a value its caller reports.
class PrefixSkipped : public Error
{
public:
    PrefixSkipped(const std::filesystem::path &prefix, const std::string &reason);
    const std::string &reason() const { return reason_; }

private:
    std::string reason_;
};

// The dosdevices folder of a prefix, held open while the prefix is looked at, so
// a folder swapped for a link in the meantime is never followed out of it.
class DosDevices
{
public:
    // Opens `prefix`'s dosdevices. Throws PrefixSkipped when the prefix is not an
    // absolute path, is missing or no folder; when its dosdevices is missing
    // (half created), a link, no folder, or not this user's; and when it lacks
    // "c:", which Wine makes first of all (half created). Sorvane's links there
    // lead as `links` says.
    explicit DosDevices(const std::filesystem::path &prefix,
                        LetterLinks links = LetterLinks::DrivesFolder);
    ~DosDevices();
    DosDevices(const DosDevices &) = delete;
    DosDevices &operator=(const DosDevices &) = delete;

    // The state of every letter, 'A' first, from one listing of the folder and
    // one read of each lower-case letter link in it: There when the letter's
    // entry "z:" is Sorvane's link, else Held when any entry holds the letter
    // ("z:", "Z:", "z::", "Z::"), else Missing. With LetterLinks::Folder,
    // Sorvane's link is There when it leads to the folder of the drives
    // folder's link of the letter, or when that link is gone (it then waits to
    // be removed); one that leads to another folder holds nothing, to be made
    // anew. Throws PrefixSkipped when the folder cannot be listed.
    std::array<LetterState, 26> letters(const std::filesystem::path &drives) const;

    // Throws PrefixSkipped when this process may not add or remove entries.
    void requireWritable() const;

    // Holds an exclusive flock on the folder until it is closed, so that two
    // Sorvane processes changing the letters of one prefix take turns. Wine
    // takes no such lock and is not kept waiting. Throws platform::Error when
    // the lock cannot be taken.
    void lock() const;

    // Makes Sorvane's link for `letter`, which a listing (letters()) found
    // missing; never replaces an entry: one of its name made meanwhile wins.
    // Only a link of Sorvane's own to another folder makes way. With
    // LetterLinks::Folder, a letter whose drives folder link is not a mapping's
    // gets nothing. Throws platform::Error when the link cannot be made.
    void link(const std::filesystem::path &drives, char letter) const;

    // Removes the letter's link when it is Sorvane's. The link is read and
    // removed within this open folder; only an entry that another program puts
    // in its place between those two calls is not seen. Throws platform::Error
    // when the link cannot be removed.
    void unlink(const std::filesystem::path &drives, char letter) const;

private:
    // The target of the entry `name` when it is a symbolic link Sorvane could
    // have made for `letter`; nullopt otherwise.
    std::optional<std::string> ownTarget(const std::string &name,
                                         const std::filesystem::path &drives, char letter) const;
    // The target Sorvane's link of `letter` has now; nullopt when it has none.
    std::optional<std::string> wantedTarget(const std::filesystem::path &drives, char letter) const;
    std::string openFolders(); // the reason the prefix is skipped, empty when open
    void closeFolders();
    bool exists(const std::string &name) const;

    std::filesystem::path prefix_;
    LetterLinks links_;
    int prefixFd_ = -1;
    int folderFd_ = -1;
};

} // namespace platform::wine

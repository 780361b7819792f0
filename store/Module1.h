#pragma once

#include "platform/profile/ProfileSnapshot.h"
#include "platform/profile/StoreOptions.h"
#include "store/SlotVolumes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The slot store and the mapping commands, shared by the manager and the restorer.
// Values are UTF-8 text. The restorer links only the reading half (StoreRead.cpp),
// so SetIniValue and UnmapLetter are not part of it.
namespace Module1 {

inline constexpr std::string_view StoreFileName = platform::StoreFileName;
inline const std::string DriveSection = "Drive";
inline const std::string FolderSection = "Folder";
inline constexpr std::int16_t SlotCount = 10;

// The key of a slot in both sections: its number as decimal digits.
std::string SlotKey(std::int16_t slot);

// The value of `key` in `section` of the slot store, whole up to its first NUL;
// the empty string when the file, the section or the key is missing. Never throws.
std::string GetIniValue(const std::string &section, const std::string &key);

// One reading of the slot store for one pass (a restore, a rebuild of the slot
// list): while it lives, every GetIniValue of this thread of [Drive], [Folder]
// and [Volumes], and every read of the store's [Options], is answered from it,
// exactly as reading the store each time would answer while it does not change;
// the store is read only as far as those reads need. A writer renaming a new
// store over it meanwhile is seen by the next pass, never halfway through this
// one.
class StoreSnapshot : public platform::ProfileSnapshot
{
public:
    // The store's sections that a pass reads: a read of another section, which
    // no pass makes, reads the file.
    StoreSnapshot() : ProfileSnapshot(StoreFileName, sections()) {}

private:
    // Drive, Folder, Volumes and Options.
    static const std::vector<std::string_view> &sections();
};

// Writes `value` under `key` in `section` of the slot store; an empty value keeps
// the key with nothing behind the '='. Non-zero when written, 0 when the platform
// refused, also when the store is anything but a regular file or missing (the
// file is then unchanged). Never throws.
std::int16_t SetIniValue(const std::string &section, const std::string &key,
                         const std::string &value);

// The form of `path` that the mapping command takes whole; the empty string when
// the path is empty or does not exist.
std::string GetShortPath(const std::string &path);

// The mapping command of `letter` and `folder`:
// "command.com /c SUBST <letter>: <short folder>", the letter unchanged.
std::string MapCommandLine(const std::string &letter, const std::string &folder);

// Starts MapCommandLine(letter, folder) hidden, without waiting. Throws
// platform::Error when it cannot be started.
void MapFolder(const std::string &letter, const std::string &folder);

// Starts "SUBST <letter>: /D" hidden and directly, without waiting. Throws
// platform::Error when it cannot be started.
void UnmapLetter(const std::string &letter);

} // namespace Module1

#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace bench {

// The ten set slots of a full slot list: letters A to J, each mapping a folder
// below `folderRoot` (which the caller creates when the folders must exist).
std::string tenSlotStore(const std::filesystem::path &folderRoot);

// A store as a user who keeps other notes in it might have edited it by hand:
// sections of fifty keys, each after a comment and a blank line, about 530 bytes
// per section, until the text reaches `size` bytes. The "Drive" section starts at
// 40 % of the text and the "Folder" section at 60 %, each holding the ten slots.
std::string handEditedStore(std::size_t size, const std::filesystem::path &folderRoot);

// Writes `text` as the slot store of the Windows directory `windir`.
void writeStore(const std::filesystem::path &windir, const std::string &text);

// Makes a new folder of the run's own below $TMPDIR (else /tmp), named after
// `name`; the caller removes it. Throws std::runtime_error when it cannot.
std::filesystem::path makeWorkFolder(const std::string &name);

// Throws std::runtime_error when `folder` is on a file system held in memory
// (tmpfs, ramfs), where fsync costs nothing and the places' replaces would be
// measured as cheaper than on any user's disk.
void requireDisk(const std::filesystem::path &folder);

// Makes `root`/home the home folder of this process and of what it starts
// (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME), creating it.
void useHomeBelow(const std::filesystem::path &root);

} // namespace bench

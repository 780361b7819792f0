#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The least work that the store operations could do on this machine, for the
// benchmarks to set the product's figures against.
namespace bench {

// Opens `path`, reads up to 4 KiB and closes it: the cost of touching the file at all.
// Returns the number of bytes read.
std::size_t openRead4KClose(const std::filesystem::path &path);

// Reads `path` in 64 KiB chunks with read(2) and stops in the chunk that holds
// the line "key=" after the line "[section]", both matched byte for byte at the
// start of a line: no blanks, no letter case, no quotes, no comments understood.
// Returns the rest of that line; the empty string when it is not found.
std::string scanForKey(const std::filesystem::path &path, std::string_view section,
                       std::string_view key);

// The list's twenty values in one pass over `path`, read as scanForKey reads:
// "[Drive]", then its keys "0=" to "9=" in that order, then "[Folder]" and its
// keys, each line found after the one before. The least a list rebuild that
// reads the store once can do. Returns how many of the twenty values it found;
// throws std::runtime_error when the file cannot be opened.
int scanForSlots(const std::filesystem::path &path);

// Does what an atomic profile write does, with the text left as it was: takes an
// exclusive flock on "<path>.lock", reads the whole file in 64 KiB chunks,
// writes the same bytes to a mkstemp file beside it, gives it the old mode,
// fsyncs and closes it, renames it over `path` and fsyncs the folder. Throws
// std::runtime_error when a step fails.
void rewriteSameBytes(const std::filesystem::path &path);

} // namespace bench

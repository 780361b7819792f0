#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// What the profile reader and writer share about a file's bytes; not part of the
// platform's interface. A profile file is UTF-8 text, or UTF-16LE text with its
// byte-order mark (Notepad's "Unicode"); the format itself only ever sees UTF-8,
// the mark of a UTF-16LE file turned into the UTF-8 mark that it skips.
namespace platform::detail {

// Which file a name led to and how it stood: a file replaced, or written in
// place, since differs in one of these.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0; // the modification time, in nanoseconds; a rename keeps it
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file that `status` describes.
FileStamp stampOf(const struct stat &status);

struct FileContent
{
    std::string text;           // the file's bytes, in its own encoding
    std::optional<mode_t> mode; // nullopt when the file does not exist
    FileStamp stamp;            // as the file stood when it was read
};

// The bytes and the mode of the regular file `path`; no bytes and no mode when
// nothing is there. Throws Error when something else is there, when it is larger
// than `largest` (checked before a byte is read), or it cannot be read.
FileContent readContent(const std::filesystem::path &path,
                        std::optional<std::size_t> largest = std::nullopt);

// Whether `bytes` start with the UTF-16LE byte-order mark.
bool isUtf16Text(std::string_view bytes);

// The profile text in `bytes`: decoded when they are UTF-16LE, else as they are.
std::string profileText(std::string_view bytes);

// The bytes of `text` in the encoding of `bytes`: the inverse of profileText.
// Throws Error when `text` cannot be put in that encoding (not UTF-8 for a
// UTF-16LE file).
std::string inEncodingOf(std::string_view bytes, std::string_view text);

} // namespace platform::detail

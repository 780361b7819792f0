#pragma once

#include "platform/Descriptor.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// Opens `path` (links followed) for reading when it is a regular file. A FIFO, a
// device, a folder or a socket in its place is never read: it could hold a login
// program forever or feed it without end. It is opened without blocking, so no
// FIFO can make the open wait, and examined once open, before a byte is read.
// Returns an invalid descriptor when nothing is at `path`; throws Error (kind
// FileNotReadable) with the reason otherwise. `status`, when given, receives
// what the examination found of the open file (unspecified when nothing is
// there or the call throws).
Descriptor openRegularFile(const std::string &path, struct stat *status = nullptr);

// Whether what is at `path` (links followed) may be written as a file: a regular
// file or nothing at all. Returns true when a file is there, false when nothing
// is. Throws Error (kind FileNotReadable) with the reason when something else is
// there or it cannot be examined.
bool checkWritableAsFile(const std::filesystem::path &path);

// Every byte of the open file `file`, whose name for messages is `path`, read to
// its end. `size`, when the caller has examined the file already, is the size it
// found, which saves examining it again; it only sizes the room made for the
// bytes. Throws Error (kind FileNotReadable) when a read fails.
std::string readAll(const Descriptor &file, const std::filesystem::path &path,
                    std::optional<std::size_t> size = std::nullopt);

// The whole of the regular file `path`; nullopt when nothing is there. Throws as
// openRegularFile and readAll do.
std::optional<std::string> readRegularFile(const std::filesystem::path &path);

} // namespace platform

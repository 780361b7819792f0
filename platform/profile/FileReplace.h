#pragma once

#include "platform/Descriptor.h"
#include "platform/profile/FileContent.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Replacing a file whole by rename, shared by every writer of a file that others
// read: the store, and the file managers' places files.
namespace platform::detail {

// A temporary file "<file>.new-XXXXXX" beside `file`, removed again unless it was
// renamed over it.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path &file);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // Writes `text`, gives the file `mode` when there is one (else it stays
    // 0600), flushes and closes it. Throws Error when a step fails.
    void write(std::string_view text, std::optional<mode_t> mode);
    // Renames the file over `file`. Throws Error when that fails.
    void renameTo(const std::filesystem::path &file);

private:
    std::string path_;
    Descriptor file_;
    bool renamed_ = false;
};

// Removes the temporary files of `file` that writers killed in the middle of a
// write left in `folder`. Call it only under the lock that every writer of
// `file` takes before it makes a temporary file, so that each one found is such a
// leftover. One that cannot be removed is left: it takes room but harms no reader.
void removeLeftovers(const std::filesystem::path &folder, const std::filesystem::path &file);

// Flushes the folder's entries, so that a rename in it outlives a crash. Throws
// Error when that fails.
void flushFolder(const std::filesystem::path &folder);

} // namespace platform::detail

#include "platform/profile/ProfileFile.h"

#include "platform/WindowsDirectory.h"
#include "platform/profile/FileContent.h"
#include "platform/profile/ProfileFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

// The value of `key` in `section` of `path`, read in chunks only as far as the
// search needs: to the key's line or the end of its section. nullopt when the
// value is missing or the file cannot be opened or read.
std::optional<std::string> readProfileValue(const std::filesystem::path &path,
                                            std::string_view section, std::string_view key)
{
    constexpr std::size_t ChunkSize = 65536;
    detail::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return std::nullopt;
    ProfileValueSearch search(section, key);
    std::size_t capacity = ChunkSize;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t kept = 0; // bytes at the front that the search has yet to consume
    for (;;) {
        if (capacity - kept < ChunkSize / 2) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), buffer.get(), kept);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const ssize_t count = ::read(file.get(), buffer.get() + kept, capacity - kept);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        const std::size_t size = kept + static_cast<std::size_t>(count);
        if (search.feed({buffer.get(), size}, count == 0))
            return search.value();
        kept = size - search.consumed();
        std::memmove(buffer.get(), buffer.get() + search.consumed(), kept);
    }
}

} // namespace

std::filesystem::path profilePath(std::string_view fileName)
{
    if (fileName.find('/') == std::string_view::npos)
        return windowsDirectory() / fileName;
    return fileName;
}

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName)
{
    try {
        return readProfileValue(profilePath(fileName), section, key)
            .value_or(std::string(defaultValue));
    } catch (const std::exception &) {
        // An unreadable store reads like a missing one, as the Windows function
        // returns its default; the next write reports what is wrong with it.
        return std::string(defaultValue);
    }
}

} // namespace platform

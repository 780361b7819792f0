#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

// What the profile reader and writer share; not part of the platform's interface.
namespace platform::detail {

// Owns a file descriptor.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a delayed write error) is seen.
    int close();

private:
    int fd_;
};

struct FileContent
{
    std::string text;
    std::optional<mode_t> mode; // nullopt when the file does not exist
};

// The bytes and the mode of `path`; an empty text and no mode when it does not
// exist. Throws Error when it exists but cannot be read.
FileContent readContent(const std::filesystem::path &path);

} // namespace platform::detail

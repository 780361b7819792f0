#include "platform/profile/FileContent.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Utf16.h"

#include <sys/stat.h>

namespace platform::detail {

FileContent readContent(const std::filesystem::path &path, std::optional<std::size_t> largest)
{
    // One examination of the open file serves the regular-file check, the size
    // limit, the room for its bytes and the stamp: it is the file that is read.
    struct stat status
    {};
    const Descriptor file = openRegularFile(path, &status);
    if (!file.valid())
        return {};
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (largest && size > *largest)
        throw Error(failureMessage("leaving alone", path,
                                   "it is larger than " + std::to_string(*largest >> 20) + " MiB"),
                    Error::Kind::FileNotReadable);
    return {readAll(file, path, static_cast<std::size_t>(size)), status.st_mode & 07777,
            stampOf(status)};
}

FileStamp stampOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino, status.st_size,
            status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

bool isUtf16Text(std::string_view bytes)
{
    return bytes.starts_with(Utf16LeByteOrderMark);
}

std::string profileText(std::string_view bytes)
{
    return isUtf16Text(bytes) ? utf16LeToUtf8(bytes) : std::string(bytes);
}

std::string inEncodingOf(std::string_view bytes, std::string_view text)
{
    return isUtf16Text(bytes) ? utf8ToUtf16Le(text) : std::string(text);
}

} // namespace platform::detail

#include "platform/profile/FileContent.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Utf16.h"

#include <sys/stat.h>

namespace platform::detail {

FileContent readContent(const std::filesystem::path &path)
{
    const Descriptor file = openRegularFile(path);
    if (!file.valid())
        return {};
    struct stat status
    {};
    if (::fstat(file.get(), &status) != 0)
        throw Error(systemFailure("cannot examine", path), Error::Kind::FileNotReadable);
    return {readAll(file, path), status.st_mode & 07777};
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

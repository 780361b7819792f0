#include "platform/profile/FileReplace.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// Marks the temporary files of a file, "<file>.new-" and six characters.
constexpr std::string_view TemporarySuffix = ".new-";

std::string temporaryPattern(const std::filesystem::path &file)
{
    return file.string() + std::string(TemporarySuffix) + "XXXXXX";
}

void writeAll(int fd, std::string_view text, const std::filesystem::path &path)
{
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno != EINTR)
            throw Error(systemFailure("cannot write", path));
        if (count > 0)
            text.remove_prefix(static_cast<std::size_t>(count));
    }
}

} // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path &file)
    : path_(temporaryPattern(file)), file_(::mkstemp(path_.data()))
{
    if (!file_.valid())
        throw Error(systemFailure("cannot create a temporary file beside", file));
}

TemporaryFile::~TemporaryFile()
{
    if (!renamed_)
        ::unlink(path_.c_str());
}

void TemporaryFile::write(std::string_view text, std::optional<mode_t> mode)
{
    writeAll(file_.get(), text, path_);
    if (mode && ::fchmod(file_.get(), *mode) != 0)
        throw Error(systemFailure("cannot set the mode of", path_));
    if (::fsync(file_.get()) != 0)
        throw Error(systemFailure("cannot flush", path_));
    if (file_.close() != 0)
        throw Error(systemFailure("cannot close", path_));
}

void TemporaryFile::renameTo(const std::filesystem::path &file)
{
    if (::rename(path_.c_str(), file.c_str()) != 0)
        throw Error(systemFailure("cannot replace", file));
    renamed_ = true;
}

void removeLeftovers(const std::filesystem::path &folder, const std::filesystem::path &file)
{
    const std::string prefix = file.filename().string() + std::string(TemporarySuffix);
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            std::filesystem::remove(entry.path(), error);
    }
}

void flushFolder(const std::filesystem::path &folder)
{
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid() || ::fsync(directory.get()) != 0)
        throw Error(systemFailure("cannot flush the folder", folder));
}

} // namespace platform::detail

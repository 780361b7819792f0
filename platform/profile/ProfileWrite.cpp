#include "platform/profile/ProfileFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/profile/FileContent.h"
#include "platform/profile/FileReplace.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/ProfileFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The writer lives apart from the reader so that a program that only reads the
// store (the restorer) links no code that could change it.
namespace platform {

namespace {

using detail::Descriptor;
using detail::FileContent;
using detail::readContent;
using detail::TemporaryFile;

// Holds an exclusive advisory lock on "<store>.lock" beside the store for as long
// as it lives. The store itself is not locked because it is replaced by rename on
// every write; flock rather than fcntl so that two threads of one process also
// exclude each other.
class WriterLock
{
public:
    explicit WriterLock(const std::filesystem::path &store)
        : path_(store.string() + ".lock"),
          file_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (!file_.valid())
            throw Error(systemFailure("cannot open the lock file", path_));
        while (::flock(file_.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                throw Error(systemFailure("cannot lock", path_));
        }
    }

private:
    std::filesystem::path path_;
    Descriptor file_;
};

// The write itself. False when the text is refused; throws Error when a step of
// the file system fails. A failure before the rename leaves the store as it was;
// only flushing the folder comes after it.
bool writeProfile(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path &path)
{
    const std::filesystem::path target = detail::writeTarget(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Error("cannot create the folder " + folder.string() + ": " + error.message());

    const WriterLock lock(target);
    detail::removeLeftovers(folder, target);
    const FileContent current = readContent(target);
    const std::optional<std::string> text = setProfileValue(current.text, section, key, value);
    if (!text)
        return false;
    TemporaryFile temporary(target);
    temporary.write(*text, current.mode);
    temporary.renameTo(target);
    detail::flushFolder(folder);
    return true;
}

} // namespace

bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName)
{
    try {
        return writeProfile(section, key, value, profilePath(fileName));
    } catch (const std::exception &error) {
        // Callers only see the flag; the reason goes where the program reports.
        report(error.what());
        return false;
    }
}

} // namespace platform

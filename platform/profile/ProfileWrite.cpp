#include "platform/profile/ProfileFile.h"

#include "platform/Descriptor.h"
#include "platform/Failure.h"
#include "platform/FileLock.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Report.h"
#include "platform/profile/FileContent.h"
#include "platform/profile/FileReplace.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/ProfileFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The writer lives apart from the reader so that a program that only reads the
// store (the restorer) links no code that could change it.
namespace platform {

namespace {

using detail::FileContent;
using detail::readContent;
using detail::TemporaryFile;

// "<store>.lock", when nothing of another user's is there. A lock file that a
// run as root left would keep its user's writes out for good: that is said
// plainly, rather than as a permission the user lacks.
std::filesystem::path ownLockPath(const std::filesystem::path &store)
{
    std::filesystem::path lock = store.string() + ".lock";
    requireOwnEntry(lock);
    return lock;
}

// Holds an exclusive advisory lock on "<store>.lock" beside the store for as long
// as it lives. The store itself is not locked because it is replaced by rename on
// every write.
class WriterLock
{
public:
    explicit WriterLock(const std::filesystem::path &store)
        : path_(ownLockPath(store)),
          file_(::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (!file_.valid())
            throw Error(systemFailure("cannot open the lock file", path_));
        lockExclusive(file_.get(), "cannot lock", path_);
    }

private:
    std::filesystem::path path_;
    Descriptor file_;
};

// The text of `current` changed as setProfileValue changes it, in the file's own
// encoding; nullopt when the change is refused. Throws Error when a UTF-16LE file
// would not come back byte for byte through its decoding (a write would then
// alter lines it does not touch) or the value cannot be put in its encoding.
std::optional<std::string> changedBytes(const FileContent &current, std::string_view section,
                                        std::string_view key, std::string_view value,
                                        const std::filesystem::path &path)
{
    if (!detail::isUtf16Text(current.text))
        return setProfileValue(current.text, section, key, value);
    const std::string text = detail::profileText(current.text);
    if (detail::inEncodingOf(current.text, text) != current.text)
        throw Error(failureMessage("refusing to change", path, "it is not UTF-16 text throughout"));
    const std::optional<std::string> changed = setProfileValue(text, section, key, value);
    if (!changed)
        return std::nullopt;
    return detail::inEncodingOf(current.text, *changed);
}

std::filesystem::path folderOf(const std::filesystem::path &file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The write itself. False when the text is refused; throws Error when a step of
// the file system fails or the target is something other than a regular file or
// nothing. Every failure leaves the store as it was: once the new text has been
// renamed over it, the write has happened, and a folder that cannot be flushed
// after that is only reported.
bool writeProfile(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path &path)
{
    const std::filesystem::path target = ownWriteTarget(path);
    // Before anything is created beside it: a store linked to /dev/null must not
    // put a lock file into /dev, let alone replace the device.
    checkWritableAsFile(target);
    const std::filesystem::path folder = folderOf(target);
    createOwnFolders(folder, 0777);

    const WriterLock lock(target);
    detail::removeLeftovers(folder, target);
    const FileContent current = readContent(target);
    const std::optional<std::string> bytes = changedBytes(current, section, key, value, target);
    if (!bytes)
        return false;
    TemporaryFile temporary(target);
    temporary.write(*bytes, current.mode);
    temporary.renameTo(target);
    try {
        detail::flushFolder(folder);
    } catch (const Error &flush) {
        report(flush.what());
    }
    return true;
}

} // namespace

void requireOwnProfile(std::string_view fileName)
{
    const std::filesystem::path target = ownWriteTarget(profilePath(fileName));
    requireOwnFolder(folderOf(target));
    ownLockPath(target);
}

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

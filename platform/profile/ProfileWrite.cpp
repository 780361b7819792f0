#include "platform/profile/ProfileFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/profile/FileContent.h"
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

// A store that is a symbolic link is changed where the link points, as a user
// who linked it (into a synced folder, say) expects; replacing the link itself
// with a plain file would silently cut that tie.
std::filesystem::path writeTarget(const std::filesystem::path &path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return path;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error)
        throw Error("cannot follow the link " + path.string() + ": " + error.message());
    return target;
}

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

// Marks the temporary files of a store, "<store>.new-" and six characters.
constexpr std::string_view TemporarySuffix = ".new-";

// A temporary file beside the store, removed again unless it was renamed.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path &store)
        : path_(makePattern(store)), file_(::mkstemp(path_.data()))
    {
        if (!file_.valid())
            throw Error(systemFailure("cannot create a temporary file beside", store));
    }
    ~TemporaryFile()
    {
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    void write(std::string_view text, std::optional<mode_t> mode)
    {
        writeAll(file_.get(), text, path_);
        if (mode && ::fchmod(file_.get(), *mode) != 0)
            throw Error(systemFailure("cannot set the mode of", path_));
        if (::fsync(file_.get()) != 0)
            throw Error(systemFailure("cannot flush", path_));
        if (file_.close() != 0)
            throw Error(systemFailure("cannot close", path_));
    }

    void renameTo(const std::filesystem::path &store)
    {
        if (::rename(path_.c_str(), store.c_str()) != 0)
            throw Error(systemFailure("cannot replace", store));
        renamed_ = true;
    }

private:
    static std::string makePattern(const std::filesystem::path &store)
    {
        return store.string() + std::string(TemporarySuffix) + "XXXXXX";
    }

    std::string path_;
    Descriptor file_;
    bool renamed_ = false;
};

// Removes the temporary files that writers killed in the middle of a write left
// beside the store. Temporary files are only made under the writer lock, so with
// the lock held every one there is such a leftover; without this each crash
// would leave a copy of the whole store behind for good. A leftover that cannot
// be removed does not stop the write: it takes room but harms no reader.
void removeLeftovers(const std::filesystem::path &folder, const std::filesystem::path &store)
{
    const std::string prefix = store.filename().string() + std::string(TemporarySuffix);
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

// The write itself. False when the text is refused; throws Error when a step of
// the file system fails. A failure before the rename leaves the store as it was;
// only flushing the folder comes after it.
bool writeProfile(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path &path)
{
    const std::filesystem::path target = writeTarget(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Error("cannot create the folder " + folder.string() + ": " + error.message());

    const WriterLock lock(target);
    removeLeftovers(folder, target);
    const FileContent current = readContent(target);
    const std::optional<std::string> text = setProfileValue(current.text, section, key, value);
    if (!text)
        return false;
    TemporaryFile temporary(target);
    temporary.write(*text, current.mode);
    temporary.renameTo(target);
    flushFolder(folder);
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

#include "platform/places/PlacesFile.h"

#include "platform/Failure.h"
#include "platform/FileLock.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/profile/FileContent.h"
#include "platform/profile/FileReplace.h"

#include <fcntl.h>
#include <optional>

namespace platform {

namespace {

using detail::FileContent;

// A file that another program rewrites over and over is given up after these
// many tries, rather than held up for ever.
constexpr int Tries = 5;

// Holds an exclusive flock on a folder for as long as it lives. The folder and
// not a lock file beside the places file: the user's configuration folders get
// no file of ours, and the lock outlives every rename of the file in it.
class FolderLock
{
public:
    explicit FolderLock(const std::filesystem::path &folder)
        : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (!folder_.valid())
            throw Error(systemFailure("cannot open the folder", folder));
        lockExclusive(folder_.get(), "cannot lock the folder", folder);
    }

private:
    Descriptor folder_;
};

// The file's bytes and mode, nullopt when it does not exist. A file that is not
// a regular one (a pipe someone put there, say) is neither read nor replaced.
std::optional<FileContent> readPlaces(const std::filesystem::path &path)
{
    FileContent content = detail::readContent(path);
    if (!content.mode)
        return std::nullopt;
    return content;
}

bool sameText(const std::optional<FileContent> &a, const std::optional<FileContent> &b)
{
    return a.has_value() == b.has_value() && (!a || a->text == b->text);
}

} // namespace

void rewritePlacesFile(const std::filesystem::path &path, MissingFile missing,
                       const std::function<std::string(std::string_view text)> &change)
{
    const std::filesystem::path target = ownWriteTarget(path);
    const std::filesystem::path folder = target.parent_path();
    // A missing file that would stay missing needs no folder and no lock.
    if (!readPlaces(target) && (missing == MissingFile::Leave || change({}).empty()))
        return;
    createOwnFolders(folder, 0777);

    const FolderLock lock(folder);
    detail::removeLeftovers(folder, target);
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const std::optional<FileContent> current = readPlaces(target);
        if (!current && missing == MissingFile::Leave)
            return;
        const std::string before = current ? current->text : std::string();
        const std::string text = change(before);
        if (current ? text == before : text.empty())
            return;
        detail::TemporaryFile temporary(target);
        temporary.write(text, current ? current->mode : std::nullopt);
        if (!sameText(readPlaces(target), current))
            continue;
        temporary.renameTo(target);
        detail::flushFolder(folder);
        return;
    }
    throw Error(target.string() + " kept changing while it was rewritten");
}

} // namespace platform

#include "platform/profile/ProfileFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Report.h"
#include "platform/WindowsDirectory.h"
#include "platform/profile/ProfileFormat.h"
#include "platform/profile/ProfileReader.h"
#include "platform/profile/ProfileSnapshot.h"

#include <mutex>

namespace platform {

namespace {

// The value of `key` in `section` of `path`, read only as far as the search
// needs: to the key's line or the end of its section. nullopt when the file or
// the value is missing; throws Error when the file cannot be read or is no
// regular file.
std::optional<std::string> readProfileValue(const std::string &path, std::string_view section,
                                            std::string_view key)
{
    // On the stack, chunk and all, so that a read costs no allocation.
    detail::ProfileReader reader(path);
    if (!reader.exists())
        return std::nullopt;
    ProfileValueSearch search(section, key);
    while (!reader.feed(search)) {
    }
    return std::move(search).value();
}

// profilePath as a plain string, which is all a read hands to the system, put
// into `path` in the room it already has.
void profilePathName(std::string_view fileName, std::string &path)
{
    if (fileName.find('/') == std::string_view::npos)
        windowsDirectoryFile(fileName, path);
    else
        path.assign(fileName);
}

// A program reads the store once per slot, or a snapshot answers them all: one
// broken store is told once, not once for every read that meets it.
void reportUnlessJustReported(const std::string &message)
{
    static std::mutex mutex;
    static std::string last;
    const std::lock_guard lock(mutex);
    if (message == last)
        return;
    last = message;
    report(message);
}

// The innermost snapshot of this thread; each links to the one it hides.
thread_local const ProfileSnapshot *innermostSnapshot = nullptr;

} // namespace

ProfileSnapshot::ProfileSnapshot(std::string_view fileName,
                                 const std::vector<std::string_view> &sections)
    : sections_(sections), outer_(innermostSnapshot)
{
    innermostSnapshot = this;
    try {
        profilePathName(fileName, path_);
    } catch (const std::exception &) {
        // A name that cannot be resolved fails every read before it reaches a
        // snapshot: this one then answers for no file.
        return;
    }
    fileName_ = fileName;
    try {
        reader_.emplace(path_);
    } catch (const std::exception &error) {
        failure_ = error.what();
    }
}

ProfileSnapshot::~ProfileSnapshot()
{
    innermostSnapshot = outer_;
}

const ProfileSnapshot *ProfileSnapshot::answering(std::string_view fileName,
                                                  std::string_view section, std::size_t &index)
{
    for (const ProfileSnapshot *snapshot = innermostSnapshot; snapshot;
         snapshot = snapshot->outer_) {
        if (snapshot->fileName_.empty() || snapshot->fileName_ != fileName)
            continue;
        index = snapshot->sections_.indexOf(section);
        if (index != SectionCapture::None)
            return snapshot;
    }
    return nullptr;
}

std::string ProfileSnapshot::value(std::size_t index, std::string_view key,
                                   std::string_view defaultValue) const
{
    try {
        // Read on only as far as this section needs; the file is closed once
        // every section of the snapshot is known.
        while (reader_ && !sections_.knows(index))
            if (reader_->feed(sections_))
                reader_.reset();
    } catch (const std::exception &error) {
        failure_ = error.what();
        reader_.reset();
    }
    if (!sections_.knows(index)) {
        reportUnlessJustReported(failure_);
        return std::string(defaultValue);
    }
    return std::string(sections_.find(index, key).value_or(defaultValue));
}

std::filesystem::path profilePath(std::string_view fileName)
{
    std::string path;
    profilePathName(fileName, path);
    return path;
}

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName)
{
    try {
        std::size_t index = 0;
        if (const ProfileSnapshot *snapshot = ProfileSnapshot::answering(fileName, section, index))
            return snapshot->value(index, key, defaultValue);
        // Kept from one read to the next, so that building the path costs no
        // allocation.
        thread_local std::string path;
        profilePathName(fileName, path);
        return readProfileValue(path, section, key).value_or(std::string(defaultValue));
    } catch (const std::exception &error) {
        // An unreadable store reads like a missing one, as the Windows function
        // returns its default; why goes where the program reports.
        reportUnlessJustReported(error.what());
        return std::string(defaultValue);
    }
}

} // namespace platform

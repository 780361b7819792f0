#include "platform/profile/ProfileFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Report.h"
#include "platform/WindowsDirectory.h"
#include "platform/profile/FileContent.h"
#include "platform/profile/ProfileFormat.h"
#include "platform/profile/ProfileSnapshot.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// The value of `key` in `section` of `path`, read in chunks only as far as the
// search needs: to the key's line or the end of its section. A UTF-16LE file is
// read whole and decoded first. nullopt when the file or the value is missing;
// throws Error when the file cannot be read or is no regular file.
std::optional<std::string> readProfileValue(const std::string &path, std::string_view section,
                                            std::string_view key)
{
    constexpr std::size_t ChunkSize = 65536;
    const Descriptor file = openRegularFile(path);
    if (!file.valid())
        return std::nullopt;
    ProfileValueSearch search(section, key);
    // On the stack, so that a read costs no allocation; only a line longer than
    // half a chunk moves the bytes to a larger buffer on the heap.
    char chunk[ChunkSize];
    std::unique_ptr<char[]> grown;
    char *buffer = chunk;
    std::size_t capacity = ChunkSize;
    std::size_t kept = 0; // bytes at the front that the search has yet to consume
    bool encodingKnown = false;
    for (;;) {
        if (capacity - kept < ChunkSize / 2) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), buffer, kept);
            grown = std::move(larger);
            buffer = grown.get();
            capacity *= 2;
        }
        const ssize_t count = ::read(file.get(), buffer + kept, capacity - kept);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Error(systemFailure("cannot read", path), Error::Kind::FileNotReadable);
        const std::size_t size = kept + static_cast<std::size_t>(count);
        if (!encodingKnown && (size >= 2 || count == 0)) {
            encodingKnown = true;
            if (detail::isUtf16Text({buffer, size})) {
                const std::string bytes = std::string(buffer, size) + readAll(file, path);
                return findProfileValue(detail::profileText(bytes), section, key);
            }
        } else if (!encodingKnown) {
            kept = size;
            continue;
        }
        if (search.feed({buffer, size}, count == 0))
            return std::move(search).value();
        kept = size - search.consumed();
        std::memmove(buffer, buffer + search.consumed(), kept);
    }
}

// profilePath as a plain string, which is all a read hands to the system.
std::string profilePathName(std::string_view fileName)
{
    if (fileName.find('/') == std::string_view::npos)
        return windowsDirectoryFile(fileName);
    return std::string(fileName);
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

ProfileSnapshot::ProfileSnapshot(std::string_view fileName) : outer_(innermostSnapshot)
{
    try {
        path_ = profilePathName(fileName);
        if (std::optional<std::string> bytes = readRegularFile(path_))
            text_.emplace(detail::isUtf16Text(*bytes) ? detail::profileText(*bytes)
                                                      : std::move(*bytes));
    } catch (const std::exception &error) {
        // A name that cannot be resolved fails every read before it reaches a
        // snapshot: this one then answers for no file.
        failure_ = error.what();
    }
    innermostSnapshot = this;
}

ProfileSnapshot::~ProfileSnapshot()
{
    innermostSnapshot = outer_;
}

const ProfileSnapshot *ProfileSnapshot::answering(std::string_view path)
{
    for (const ProfileSnapshot *snapshot = innermostSnapshot; snapshot; snapshot = snapshot->outer_)
        if (!snapshot->path_.empty() && snapshot->path_ == path)
            return snapshot;
    return nullptr;
}

std::string ProfileSnapshot::value(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const
{
    if (!failure_.empty()) {
        reportUnlessJustReported(failure_);
        return std::string(defaultValue);
    }
    if (!text_)
        return std::string(defaultValue);
    return text_->find(section, key).value_or(std::string(defaultValue));
}

std::filesystem::path profilePath(std::string_view fileName)
{
    return profilePathName(fileName);
}

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName)
{
    try {
        const std::string path = profilePathName(fileName);
        if (const ProfileSnapshot *snapshot = ProfileSnapshot::answering(path))
            return snapshot->value(section, key, defaultValue);
        return readProfileValue(path, section, key).value_or(std::string(defaultValue));
    } catch (const std::exception &error) {
        // An unreadable store reads like a missing one, as the Windows function
        // returns its default; why goes where the program reports.
        reportUnlessJustReported(error.what());
        return std::string(defaultValue);
    }
}

} // namespace platform

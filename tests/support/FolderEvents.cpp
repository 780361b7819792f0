/*
 * Counts opens and records changes in watched folders through one inotify descriptor. The kernel
 * queues events from the constructor on; opens() and changes() first drain that queue through
 * collect() into opens_ and changes_, which only grow.
 */
#include "tests/support/FolderEvents.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace testing_support {

namespace {

const std::uint32_t ChangeEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;

// IN_ATTRIB is the one bit of ChangeEvents not tested, so it is what remains at the end.
std::string changeKind(std::uint32_t mask)
{
    if (mask & IN_CREATE)
        return "create";
    if (mask & IN_DELETE)
        return "delete";
    if (mask & IN_MOVED_FROM)
        return "move-out";
    if (mask & IN_MOVED_TO)
        return "move-in";
    if (mask & IN_CLOSE_WRITE)
        return "write";
    return "attributes";
}

} // namespace

FolderEvents::FolderEvents(const std::vector<std::filesystem::path> &folders)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ < 0)
        throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
    for (const std::filesystem::path &folder : folders) {
        const int watch = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | ChangeEvents);
        if (watch < 0)
            throw std::runtime_error("cannot watch " + folder.string() + ": " +
                                     std::strerror(errno));
        // Events carry only the watch number and the entry's name; this map gives back the folder.
        folders_[watch] = folder;
    }
}

FolderEvents::~FolderEvents()
{
    close(fd_);
}

void FolderEvents::collect()
{
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t size = read(fd_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue ends the loop here instead of hanging
        // the test.
        if (size <= 0)
            return;
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Records vary in length, as len counts the name with its padding. Stepping on before
            // the continue below keeps the loop moving.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0)
                continue; // the watched folder itself
            const std::filesystem::path path = folders_[event->wd] / event->name;
            if (event->mask & IN_OPEN)
                ++opens_[path];
            if (event->mask & ChangeEvents)
                changes_.push_back(changeKind(event->mask) + " " + path.string());
        }
    }
}

int FolderEvents::opens(const std::filesystem::path &file)
{
    collect();
    // A file never opened gets a 0 entry here.
    return opens_[file];
}

std::vector<std::string> FolderEvents::changes()
{
    collect();
    return changes_;
}

} // namespace testing_support

// sorvboot on a store of ten set slots beside its floors, whole processes seen
// from outside. Usage: restorer_bench SORVBOOT RESTORE_FLOOR RESTORE_LIMIT [ROUNDS].
// Each round runs the two-level floor, the product and the single-process limit
// once each, so that the ratios of a round share one moment of the machine;
// the product runs on a store that turns places off (the restore itself) and,
// beside a floor of its own, on one that leaves them on, as installed.
// A run is timed to its exit (its pidfd becomes readable) and to its tenth link
// (inotify on the drives folder): the observer only ever blocks in poll.
#include "bench/Measure.h"
#include "bench/StoreFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int SlotCount = 10;

struct Times
{
    double exit = 0;
    double links = 0;
};

void clearLinks(const fs::path &drives)
{
    for (const auto &entry : fs::directory_iterator(drives))
        fs::remove(entry.path());
}

// Counts the names created in the watched folder from `buffer`.
int createdNames(const char *buffer, ssize_t size)
{
    int count = 0;
    for (const char *at = buffer; at < buffer + size;) {
        const auto *event = reinterpret_cast<const inotify_event *>(at);
        count += (event->mask & IN_CREATE) ? 1 : 0;
        at += sizeof(inotify_event) + event->len;
    }
    return count;
}

// Runs `argv` once on an empty drives folder: the seconds to its exit and to
// the tenth link in `drives`, then waits until all it started has ended.
Times observe(const std::vector<std::string> &argv, const fs::path &drives)
{
    clearLinks(drives);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, drives.c_str(), IN_CREATE) < 0)
        throw std::runtime_error(std::string("cannot watch the drives: ") + std::strerror(errno));
    const double startedAt = bench::now();
    const int pid = bench::start(argv);
    const int exited = bench::exitWatch(pid);
    Times times;
    int links = 0;
    while (times.exit == 0 || links < SlotCount) {
        pollfd fds[] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
        if (poll(fds, 2, 10000) <= 0)
            throw std::runtime_error(argv[0] + ": no ten links within 10 s");
        const double at = bench::now();
        if (fds[0].revents & POLLIN) {
            alignas(inotify_event) char buffer[4096];
            links += createdNames(buffer, read(watch, buffer, sizeof buffer));
            if (links >= SlotCount && times.links == 0)
                times.links = at - startedAt;
        }
        if ((fds[1].revents & POLLIN) && times.exit == 0) {
            times.exit = at - startedAt;
            fds[1].fd = -1;
            close(exited);
        }
    }
    close(watch);
    const bench::Run run = bench::reap(pid, startedAt);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        throw std::runtime_error(argv[0] + " failed");
    bench::settle();
    return times;
}

struct Series
{
    std::vector<double> exit, links;
    void add(const Times &times)
    {
        exit.push_back(times.exit * 1e3);
        links.push_back(times.links * 1e3);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: restorer_bench SORVBOOT RESTORE_FLOOR RESTORE_LIMIT [ROUNDS]\n";
        return 2;
    }
    const std::string sorvboot = argv[1];
    const std::string floor = argv[2];
    const std::string limit = argv[3];
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 21;

    char pattern[] = "/tmp/sorvane-restorer-bench.XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    const fs::path drives = root / "drives";
    // The restore itself, without places, and the restore as it comes out of the
    // box, publishing every mapping as a place in the run's own home.
    const fs::path windir = root / "windows";
    const fs::path placesWindir = root / "windows-places";
    fs::create_directories(drives);
    fs::permissions(drives, fs::perms::owner_all);
    for (int slot = 0; slot < SlotCount; ++slot)
        fs::create_directories(root / ("folder" + std::to_string(slot)));
    bench::writeStore(windir, bench::tenSlotStore(root) + "[Options]\nPlaces=0\n");
    bench::writeStore(placesWindir, bench::tenSlotStore(root));
    ::setenv("SORVANE_DRIVES", drives.c_str(), 1);
    // The places that every mapping publishes go to a home of the run's own,
    // never to the files of whoever runs the benchmark.
    bench::useHomeBelow(root);
    const fs::path bookmarks = root / "home" / ".config" / "gtk-3.0" / "bookmarks";
    fs::create_directories(bookmarks.parent_path());
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string store = (windir / "SORVTAB.ini").string();
    const std::string placesStore = (placesWindir / "SORVTAB.ini").string();

    Series floors, products, limits, placesFloors, withPlaces;
    std::vector<double> limitPeak, productPeak, placesPeak;
    try {
        bench::becomeObserver();
        for (int round = 0; round < rounds; ++round) {
            ::setenv("SORVANE_WINDIR", windir.c_str(), 1);
            floors.add(observe({floor, store, drives.string(), root.string()}, drives));
            products.add(observe({sorvboot}, drives));
            limits.add(observe({limit, store, drives.string(), root.string()}, drives));
            clearLinks(drives);
            limitPeak.push_back(double(
                bench::peakMemory({limit, store, drives.string(), root.string(), "--twenty"})));
            clearLinks(drives);
            productPeak.push_back(double(bench::peakMemory({sorvboot})));
            bench::settle();
            placesFloors.add(observe(
                {floor, placesStore, drives.string(), root.string(), bookmarks.string()}, drives));
            ::setenv("SORVANE_WINDIR", placesWindir.c_str(), 1);
            withPlaces.add(observe({sorvboot}, drives));
            clearLinks(drives);
            placesPeak.push_back(double(bench::peakMemory({sorvboot})));
            bench::settle();
        }
    } catch (const std::exception &error) {
        std::cerr << "restorer_bench: " << error.what() << '\n';
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    bench::report("restorer to exit, two-level floor", floors.exit, products.exit, "ms");
    bench::report("restorer to ten links, two-level floor", floors.links, products.links, "ms");
    bench::report("restorer to exit, single-process limit", limits.exit, products.exit, "ms");
    bench::report("restorer to ten links, single-process limit", limits.links, products.links,
                  "ms");
    bench::report("restorer peak memory, static C reader", limitPeak, productPeak, "KiB");
    bench::report("restorer with places to exit, two-level floor", placesFloors.exit,
                  withPlaces.exit, "ms");
    bench::report("restorer with places to ten links, two-level floor", placesFloors.links,
                  withPlaces.links, "ms");
    bench::report("restorer with places peak memory, static C reader", limitPeak, placesPeak,
                  "KiB");
    return 0;
}

// sorvboot on a store of ten set slots beside the spawn floor, whole processes
// measured from outside. Usage: restorer_bench SORVBOOT SPAWN_FLOOR SPAWN_HELPER
// [ROUNDS]. Each round runs every measurement once, in the same order, so that
// a product's figure and its floor's share the same moment of the machine.
#include "bench/Measure.h"
#include "bench/StoreFiles.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int SlotCount = 10;

int linkCount(const fs::path &drives)
{
    int count = 0;
    for (const auto &entry : fs::directory_iterator(drives))
        count += entry.is_symlink() ? 1 : 0;
    return count;
}

// Polls the drives folder until it holds ten links; returns now() then. Polling
// rather than inotify: the links may be made by rename, and a stat of a small
// folder costs microseconds against milliseconds measured.
double waitForLinks(const fs::path &drives, double startedAt)
{
    while (linkCount(drives) < SlotCount) {
        if (bench::now() - startedAt > 10)
            throw std::runtime_error("the ten links did not appear within 10 s");
    }
    return bench::now();
}

void clearLinks(const fs::path &drives)
{
    for (const auto &entry : fs::directory_iterator(drives))
        fs::remove(entry.path());
}

// Lets the commands that a finished floor left running end before the next run.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: restorer_bench SORVBOOT SPAWN_FLOOR SPAWN_HELPER [ROUNDS]\n";
        return 2;
    }
    const std::string sorvboot = argv[1];
    const std::string floor = argv[2];
    const std::string helper = argv[3];
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 21;

    char pattern[] = "/tmp/sorvane-restorer-bench.XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    const fs::path drives = root / "drives";
    fs::create_directories(drives);
    fs::permissions(drives, fs::perms::owner_all);
    for (int slot = 0; slot < SlotCount; ++slot)
        fs::create_directories(root / ("folder" + std::to_string(slot)));
    bench::writeStore(root / "windows", bench::tenSlotStore(root));
    ::setenv("SORVANE_WINDIR", (root / "windows").c_str(), 1);
    ::setenv("SORVANE_DRIVES", drives.c_str(), 1);
    // The places that every mapping publishes go to the scratch folder too.
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    std::vector<double> floorWall, productWall, floorPeak, productPeak, reapedWall, linksWall;
    try {
        for (int round = 0; round < rounds; ++round) {
            const bench::Run bare = bench::runToExit({floor, helper});
            floorWall.push_back(bare.seconds);
            floorPeak.push_back(double(bench::peakMemory({floor, helper})));
            settle();

            clearLinks(drives);
            const bench::Run restore = bench::runToExit({sorvboot});
            productWall.push_back(restore.seconds);
            waitForLinks(drives, bench::now());
            clearLinks(drives);
            productPeak.push_back(double(bench::peakMemory({sorvboot})));
            waitForLinks(drives, bench::now());

            reapedWall.push_back(bench::runToExit({floor, helper, "--reap"}).seconds);

            clearLinks(drives);
            const double startedAt = bench::now();
            const int pid = bench::start({sorvboot});
            linksWall.push_back(waitForLinks(drives, startedAt) - startedAt);
            bench::reap(pid, startedAt);
            settle();
        }
    } catch (const std::exception &error) {
        std::cerr << "restorer_bench: " << error.what() << '\n';
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    using bench::median;
    bench::report("restorer wall time", median(floorWall) * 1e3, median(productWall) * 1e3, "ms");
    bench::report("restorer peak memory", median(floorPeak), median(productPeak), "KiB");
    bench::report("restorer ten links", median(reapedWall) * 1e3, median(linksWall) * 1e3, "ms");
    return 0;
}

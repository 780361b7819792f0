// sorvboot on a store of ten set slots beside its floors, whole processes seen
// from outside, each run timed from just before its start to done: it and
// every process it started ended (the observer reaps their orphans). Usage:
//   restorer_bench SORVBOOT RESTORE_STARTS RESTORE_ONCE ROUNDS GROWTH_ROUNDS
// in a work folder below $TMPDIR, which must be on a disk: fsync is free in memory.
// Every case is run floor, product, floor, product, ... within each round, on
// the same files written anew before every run; the ten-slot cases ROUNDS
// times, the growth cases, a place or store grown large, GROWTH_ROUNDS times.
#include "bench/Measure.h"
#include "bench/RestoreScene.h"
#include "bench/StoreFiles.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Argv = std::vector<std::string>;

// One row: a floor run beside the product on one case, one figure of each per round.
struct Row
{
    using Floor = std::function<Argv(const bench::RestoreCase &)>;
    Row(std::string name, bench::RestoreCase which, Floor floor, bool growth = false)
        : name(std::move(name)), which(std::move(which)), floor(std::move(floor)), growth(growth)
    {}
    std::string name;
    bench::RestoreCase which;
    Floor floor;
    bool growth;
    std::vector<double> floors, products;
};

std::string joined(const std::vector<fs::path> &folders)
{
    std::string text;
    for (const fs::path &folder : folders)
        text += (text.empty() ? "" : ";") + folder.string();
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::cerr << "usage: restorer_bench SORVBOOT RESTORE_STARTS RESTORE_ONCE ROUNDS "
                     "GROWTH_ROUNDS\n";
        return 2;
    }
    const std::string sorvboot = argv[1];
    const std::string starts = argv[2];
    const std::string once = argv[3];
    const int rounds = std::atoi(argv[4]);
    const int growthRounds = std::atoi(argv[5]);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    fs::path root;
    try {
        root = bench::makeWorkFolder("sorvane-restorer-bench");
        bench::requireDisk(root);
        const bench::RestoreScene scene(root, 100);
        const std::string drives = scene.drives().string();
        const std::string folders = scene.root().string();
        const std::string gtk = scene.gtkFile().string();
        const std::string kde = scene.kdeFile().string();
        // What the one-process floor is given for a case: every file it publishes to.
        const auto oneProcess = [&](const bench::RestoreCase &which) {
            Argv line = {once, which.windir.string() + "/SORVTAB.ini", drives, folders};
            if (which.gtk)
                line.insert(line.end(), {"--gtk", gtk});
            if (which.gtk && which.kde)
                line.insert(line.end(), {"--kde", kde});
            for (const fs::path &prefix : which.prefixes)
                line.insert(line.end(), {"--wine", prefix.string()});
            return line;
        };
        const auto tenStarts = [&](const bench::RestoreCase &which) {
            Argv line = {starts, which.windir.string() + "/SORVTAB.ini", drives, folders};
            if (which.gtk)
                line.push_back(gtk);
            return line;
        };

        bench::RestoreCase off = scene.addCase("places off", scene.tenSlots("Places=0\n"));
        bench::RestoreCase on = scene.addCase("places on", scene.tenSlots(""));
        on.gtk = bench::gtkBookmarksText(10, root);
        std::vector<Row> rows = {
            {"ten slots, places off: ten one-level starts", off, tenStarts},
            {"ten slots, places off: one process", off, oneProcess},
            {"ten slots, places on: ten one-level starts and one replace", on, tenStarts},
            {"ten slots, places on: one process", on, oneProcess},
        };
        const auto grown = [&](const std::string &name, bench::RestoreCase which) {
            which.name = name;
            rows.emplace_back(name + ": one process", std::move(which), oneProcess, true);
        };
        for (const int lines : {1000, 100000}) {
            bench::RestoreCase which = on;
            which.gtk = bench::gtkBookmarksText(lines, root);
            grown("bookmarks of " + std::to_string(lines) + " lines", which);
        }
        for (const int bookmarks : {10, 50000}) {
            bench::RestoreCase which = on;
            which.kde = bench::kdePlacesText(bookmarks);
            grown("KDE places of " + std::to_string(bookmarks) + " bookmarks", which);
        }
        for (const int count : {10, 100}) {
            const std::vector<fs::path> prefixes = scene.prefixes(count);
            bench::RestoreCase which =
                scene.addCase("wine " + std::to_string(count),
                              scene.tenSlots("WinePrefixes=" + joined(prefixes) + "\n"));
            which.gtk = on.gtk;
            which.prefixes = prefixes;
            grown(std::to_string(count) + " Wine prefixes", which);
        }
        bench::RestoreCase big =
            scene.addCase("store 10 MB", bench::handEditedStore(10 << 20, root));
        big.gtk = on.gtk;
        grown("a hand-edited store of 10 MB", big);

        const auto timed = [&](const bench::RestoreCase &which, const Argv &line) {
            scene.reset(which);
            const double seconds = bench::runToDone(line);
            scene.check(which, line[0]);
            return seconds * 1e3;
        };
        std::vector<double> floorPeak, productPeak;
        bench::becomeObserver();
        for (int round = 0; round < std::max(rounds, growthRounds); ++round) {
            for (Row &row : rows) {
                if (round >= (row.growth ? growthRounds : rounds))
                    continue;
                row.floors.push_back(timed(row.which, row.floor(row.which)));
                row.products.push_back(timed(row.which, {sorvboot}));
            }
            if (round >= rounds)
                continue;
            scene.reset(on);
            floorPeak.push_back(double(bench::peakMemory(oneProcess(on))));
            bench::settle();
            scene.reset(on);
            productPeak.push_back(double(bench::peakMemory({sorvboot})));
            bench::settle();
        }
        for (const Row &row : rows)
            bench::report("restorer, " + row.name + ", to done", row.floors, row.products, "ms");
        bench::report("restorer, ten slots, places on: one process, peak memory", floorPeak,
                      productPeak, "KiB");
    } catch (const std::exception &error) {
        std::cerr << "restorer_bench: " << error.what() << '\n';
        if (!root.empty())
            fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}

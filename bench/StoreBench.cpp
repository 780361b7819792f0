// The slot store's reads and writes beside the floors of this machine. Each
// product benchmark has a floor of the same name with "Floor" in it, run on the
// same file in the same process; bench/run sets their medians against each other.
#include "bench/Floors.h"
#include "bench/StoreFiles.h"
#include "store/Module1.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// One Windows directory per store, below a temporary folder that lives as long
// as the process.
class Stores
{
public:
    Stores()
    {
        root_ = bench::makeWorkFolder("sorvane-store-bench");
        add("ten", bench::tenSlotStore(root_));
        add("hand1M", bench::handEditedStore(1 << 20, root_));
        for (const auto &[name, size] : growth)
            add(name, bench::handEditedStore(size, root_));
    }
    ~Stores()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Makes `name` the slot store that Module1 reads and writes; returns its path.
    fs::path use(const std::string &name) const
    {
        const fs::path windir = root_ / name;
        ::setenv("SORVANE_WINDIR", windir.c_str(), 1);
        return windir / "SORVTAB.ini";
    }

    static constexpr std::pair<const char *, std::size_t> growth[] = {
        {"grow10K", 10 << 10}, {"grow100K", 100 << 10}, {"grow1M", 1 << 20}, {"grow10M", 10 << 20}};

private:
    void add(const std::string &name, const std::string &text)
    {
        bench::writeStore(root_ / name, text);
    }

    fs::path root_;
};

const Stores &stores()
{
    static const Stores instance;
    return instance;
}

void checkValue(benchmark::State &state, const std::string &value, const std::string &expected)
{
    if (value != expected)
        state.SkipWithError(("read '" + value + "', expected '" + expected + "'").c_str());
}

void GetIniValue(benchmark::State &state, const std::string &store, const std::string &section)
{
    stores().use(store);
    const std::string expected = section == Module1::DriveSection ? "A" : "";
    std::string value;
    for (auto _ : state) {
        value = Module1::GetIniValue(section, "0");
        benchmark::DoNotOptimize(value);
    }
    if (section == Module1::DriveSection)
        checkValue(state, value, expected);
}

void ScanFloor(benchmark::State &state, const std::string &store, const std::string &section)
{
    const fs::path path = stores().use(store);
    std::string value;
    for (auto _ : state) {
        value = bench::scanForKey(path, section, "0");
        benchmark::DoNotOptimize(value);
    }
    if (section == Module1::DriveSection)
        checkValue(state, value, "A");
}

void OpenFloor(benchmark::State &state, const std::string &store)
{
    const fs::path path = stores().use(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::openRead4KClose(path));
}

// ListRenewal's reads: one snapshot of the store, then "Drive" and "Folder" for
// each of the ten slots answered from it.
void ListRenewal(benchmark::State &state, const std::string &store)
{
    stores().use(store);
    for (auto _ : state) {
        const Module1::StoreSnapshot snapshot;
        for (std::int16_t slot = 0; slot < Module1::SlotCount; ++slot) {
            const std::string key = Module1::SlotKey(slot);
            benchmark::DoNotOptimize(Module1::GetIniValue(Module1::DriveSection, key));
            benchmark::DoNotOptimize(Module1::GetIniValue(Module1::FolderSection, key));
        }
    }
}

// The list's floor reads the store once for all twenty values.
void ListRenewalFloor(benchmark::State &state, const std::string &store)
{
    const fs::path path = stores().use(store);
    int found = 0;
    for (auto _ : state) {
        found = bench::scanForSlots(path);
        benchmark::DoNotOptimize(found);
    }
    if (found != 2 * Module1::SlotCount)
        state.SkipWithError(("found " + std::to_string(found) + " of the twenty values").c_str());
}

// Writes "B" and "A" in turn into slot 0's letter, so that every iteration
// changes the same bytes of the same file (a write that changes nothing writes
// nothing), and leaves "A" there for the reads.
void SetIniValue(benchmark::State &state, const std::string &store)
{
    stores().use(store);
    bool changed = false;
    for (auto _ : state) {
        changed = !changed;
        if (Module1::SetIniValue(Module1::DriveSection, "0", changed ? "B" : "A") == 0)
            state.SkipWithError("the write was refused");
    }
    if (changed && Module1::SetIniValue(Module1::DriveSection, "0", "A") == 0)
        state.SkipWithError("the write was refused");
}

void RewriteFloor(benchmark::State &state, const std::string &store)
{
    const fs::path path = stores().use(store);
    for (auto _ : state)
        bench::rewriteSameBytes(path);
}

void registerAll()
{
    using Module1::DriveSection;
    using Module1::FolderSection;
    for (const std::string store : {"ten", "hand1M"}) {
        benchmark::RegisterBenchmark(("Read/Drive/" + store).c_str(), GetIniValue, store,
                                     DriveSection);
        benchmark::RegisterBenchmark(("ReadFloor/Drive/" + store).c_str(), ScanFloor, store,
                                     DriveSection);
        benchmark::RegisterBenchmark(("Read/Folder/" + store).c_str(), GetIniValue, store,
                                     FolderSection);
        benchmark::RegisterBenchmark(("ReadFloor/Folder/" + store).c_str(), ScanFloor, store,
                                     FolderSection);
        benchmark::RegisterBenchmark(("OpenFloor/" + store).c_str(), OpenFloor, store);
        benchmark::RegisterBenchmark(("ListRenewal/" + store).c_str(), ListRenewal, store);
        benchmark::RegisterBenchmark(("ListRenewalFloor/" + store).c_str(), ListRenewalFloor,
                                     store);
        benchmark::RegisterBenchmark(("Write/" + store).c_str(), SetIniValue, store);
        benchmark::RegisterBenchmark(("WriteFloor/" + store).c_str(), RewriteFloor, store);
    }
    for (const auto &[name, size] : Stores::growth) {
        benchmark::RegisterBenchmark(("Read/Folder/" + std::string(name)).c_str(), GetIniValue,
                                     std::string(name), FolderSection);
        benchmark::RegisterBenchmark(("ReadFloor/Folder/" + std::string(name)).c_str(), ScanFloor,
                                     std::string(name), FolderSection);
    }
    // The manager's list over the largest store: what that store adds to its start,
    // in this process, without the spread of whole-process runs.
    benchmark::RegisterBenchmark("ListRenewal/grow10M", ListRenewal, std::string("grow10M"));
    benchmark::RegisterBenchmark("ListRenewalFloor/grow10M", ListRenewalFloor,
                                 std::string("grow10M"));
}

} // namespace

int main(int argc, char **argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    stores();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

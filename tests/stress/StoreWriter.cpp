// A second process for the stress tests, writing the slot store of
// $SORVANE_WINDIR through the manager's own writer:
//   stress_store_writer slot KEY ROUNDS   round n sets "Drive" KEY to n, then
//       "Folder" KEY to /folder/n, after checking that round n-1 is still there,
//       so a write lost to another writer is seen at the next round (status 2).
//   stress_store_writer count ROUNDS      round n sets "Drive" 0 to n.
//   stress_store_writer flip ROOT ROUNDS  round n sets every slot to letter
//       A to J and folder ROOT/a/N when n is even, K to T and ROOT/b/N when odd.
// Status 1 for a write the platform refused, 3 for wrong arguments.
#include "store/Module1.h"

#include <cstdlib>
#include <iostream>
#include <string>

using namespace Module1;

namespace {

bool write(const std::string &section, const std::string &key, const std::string &value)
{
    if (SetIniValue(section, key, value) != 0)
        return true;
    std::cerr << "stress_store_writer: writing " << section << " " << key << " refused\n";
    return false;
}

int slotRounds(const std::string &key, long rounds)
{
    for (long round = 1; round <= rounds; ++round) {
        const std::string previous = round == 1 ? "" : std::to_string(round - 1);
        const std::string previousFolder = round == 1 ? "" : "/folder/" + previous;
        if (GetIniValue(DriveSection, key) != previous ||
            GetIniValue(FolderSection, key) != previousFolder) {
            std::cerr << "stress_store_writer: round " << previous << " of slot " << key
                      << " lost\n";
            return 2;
        }
        const std::string value = std::to_string(round);
        if (!write(DriveSection, key, value) || !write(FolderSection, key, "/folder/" + value))
            return 1;
    }
    return 0;
}

int countRounds(long rounds)
{
    for (long round = 1; round <= rounds; ++round) {
        if (!write(DriveSection, "0", std::to_string(round)))
            return 1;
    }
    return 0;
}

int flipRounds(const std::string &root, long rounds)
{
    for (long round = 0; round < rounds; ++round) {
        const bool even = round % 2 == 0;
        for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
            const std::string letter(1, char((even ? 'A' : 'K') + slot));
            const std::string folder = root + (even ? "/a/" : "/b/") + SlotKey(slot);
            if (!write(DriveSection, SlotKey(slot), letter) ||
                !write(FolderSection, SlotKey(slot), folder))
                return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "slot" && argc == 4)
        return slotRounds(argv[2], std::atol(argv[3]));
    if (mode == "count" && argc == 3)
        return countRounds(std::atol(argv[2]));
    if (mode == "flip" && argc == 4)
        return flipRounds(argv[2], std::atol(argv[3]));
    std::cerr << "usage: stress_store_writer slot KEY ROUNDS | count ROUNDS | flip ROOT ROUNDS\n";
    return 3;
}

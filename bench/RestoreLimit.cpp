// The restorer's physical limit: one process that reads the store and makes the
// ten links itself. Usage: restore_limit STORE DRIVES FOLDER_ROOT [--twenty].
// It reads the whole store once; with --twenty it reads it twenty times, once
// for each value the restorer reads, which is the floor of the restorer's peak
// memory. Linked statically and using nothing but the C library.
#include "bench/StaticFloor.h"

#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const int reads = argc > 4 && std::strcmp(argv[4], "--twenty") == 0 ? 20 : 1;
    for (int read = 0; read < reads; ++read) {
        if (!bench::readWhole(argv[1]))
            return 1;
    }
    for (int slot = 0; slot < 10; ++slot) {
        const bench::SlotPaths paths = bench::slotPaths(argv[2], argv[3], slot);
        if (symlink(paths.target, paths.link) != 0)
            return 1;
    }
    return 0;
}

// The restorer's physical limit: one process that reads the store and makes the
// ten links itself. Usage: restore_limit STORE DRIVES FOLDER_ROOT [--twenty].
// It reads the whole store once; with --twenty it reads it twenty times, once
// for each value the restorer reads, which is the floor of the restorer's peak
// memory. Linked statically and using nothing but the C library.
#include "bench/ReadWhole.h"

#include <cstdio>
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
        char link[4096];
        char target[4096];
        std::snprintf(link, sizeof link, "%s/%c:", argv[2], 'A' + slot);
        std::snprintf(target, sizeof target, "%s/folder%d", argv[3], slot);
        if (symlink(target, link) != 0)
            return 1;
    }
    return 0;
}

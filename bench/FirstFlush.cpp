// Preloaded by window_bench into the manager and into its floor window alike:
// tells the observer the moment the first frame's pixels are handed to the
// window system (the first QBackingStore::flush has returned), by one byte on
// the descriptor named in SORVANE_BENCH_FLUSH_FD. Both programs are seen at the
// same point of their first paint, on a platform with no screen to watch.
#include <QBackingStore>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

void QBackingStore::flush(const QRegion &region, QWindow *window, const QPoint &offset)
{
    using Flush = void (*)(QBackingStore *, const QRegion &, QWindow *, const QPoint &);
    static const auto flushOfQt = reinterpret_cast<Flush>(
        dlvsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint", "Qt_6"));
    flushOfQt(this, region, window, offset);
    static bool told = false;
    if (told)
        return;
    told = true;
    if (const char *fd = std::getenv("SORVANE_BENCH_FLUSH_FD")) {
        const char byte = 1;
        if (write(std::atoi(fd), &byte, 1) != 1)
            std::abort();
    }
}

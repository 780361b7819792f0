// The floor of a restore done in one process: it reads the store once, makes
// the ten links and replaces each places file it is given once. Usage:
//   restore_once STORE DRIVES FOLDER_ROOT [--gtk FILE] [--kde FILE] [--wine PREFIX]...
// --gtk adds the ten slots' lines to that GTK bookmarks file; --kde adds their
// ten bookmarks to that KDE places file, in front of its closing tag; --wine
// makes the ten letters' links ("a:" -> DRIVES/A: and on) in the dosdevices
// folder of that Wine prefix, but for those it holds already (Wine's "c:"). Each file is read once
// and written once, with nothing of its text understood. Linked statically and using nothing but
// the C library, so that no program doing the same could do it faster.
#include "bench/StaticFloor.h"

namespace {

// The ten slots' bookmarks as KDE writes them, into `elements`; returns their length.
size_t kdeBookmarks(const char *drives, char *elements, size_t room)
{
    size_t size = 0;
    for (int slot = 0; slot < 10 && size < room; ++slot) {
        const char letter = char('A' + slot);
        size += size_t(std::snprintf(
            elements + size, room - size,
            " <bookmark href=\"file://%s/%c:\">\n  <title>%c: folder%d</title>\n  <info>\n"
            "   <metadata owner=\"http://freedesktop.org\">\n"
            "    <bookmark:icon name=\"drive-harddisk\"/>\n   </metadata>\n"
            "   <metadata owner=\"http://www.kde.org\">\n"
            "    <ID>org.sorvane.Sorvane/%c</ID>\n   </metadata>\n  </info>\n </bookmark>\n",
            drives, letter, letter, slot, letter));
    }
    return size;
}

bool addKdeBookmarks(const char *path, const char *drives)
{
    bench::Text text;
    if (!bench::readText(path, text))
        return false;
    static const char closing[] = "</xbel>";
    const size_t length = sizeof closing - 1;
    size_t at = text.size;
    while (at >= length && std::memcmp(text.data + at - length, closing, length) != 0)
        --at;
    if (at < length) {
        std::free(text.data);
        return false;
    }
    static char elements[10 * 4600];
    const bench::Part parts[] = {{text.data, at - length},
                                 {elements, kdeBookmarks(drives, elements, sizeof elements)},
                                 {text.data + at - length, text.size - at + length}};
    const bool replaced = bench::replaceDurably(path, parts, 3);
    std::free(text.data);
    return replaced;
}

bool addWineLetters(const char *prefix, const char *drives)
{
    char folder[4096];
    std::snprintf(folder, sizeof folder, "%s/dosdevices", prefix);
    const int devices = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (devices < 0)
        return false;
    bool made = true;
    for (int slot = 0; made && slot < 10; ++slot) {
        char target[4096];
        std::snprintf(target, sizeof target, "%s/%c:", drives, 'A' + slot);
        const char name[] = {char('a' + slot), ':', '\0'};
        // A letter the prefix holds already (its own "c:") is left as it is.
        made = symlinkat(target, devices, name) == 0 || errno == EEXIST;
    }
    close(devices);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || argc % 2 != 0)
        return 2;
    const char *drives = argv[2];
    if (!bench::readWhole(argv[1]))
        return 1;
    for (int slot = 0; slot < 10; ++slot) {
        const bench::SlotPaths paths = bench::slotPaths(drives, argv[3], slot);
        if (symlink(paths.target, paths.link) != 0)
            return 1;
    }
    for (int option = 4; option + 1 < argc; option += 2) {
        const char *what = argv[option];
        const char *file = argv[option + 1];
        const bool done = std::strcmp(what, "--gtk") == 0    ? bench::addBookmarks(file, drives)
                          : std::strcmp(what, "--kde") == 0  ? addKdeBookmarks(file, drives)
                          : std::strcmp(what, "--wine") == 0 ? addWineLetters(file, drives)
                                                             : false;
        if (!done)
            return 1;
    }
    return 0;
}

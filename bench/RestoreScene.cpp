/*
 * Lays out a disposable file tree for the restore benchmarks, puts it back to a known state before
 * a run and inspects what the run left. The constructor comes first, since it creates the folders
 * and points the environment at them. addCase() then writes a store, and each timed run sits
 * between reset() and check() for the same case. The scene reaches the measured program through
 * files and environment variables, so only one case can be set up at a time.
 */
#include "bench/RestoreScene.h"

#include "bench/StoreFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bench {

namespace {

// The floor programs loop to a literal 10 of their own and check() wants exactly this many links,
// so the two must change together.
constexpr int SlotCount = 10;

// Writes `text` at `path` and flushes it, so that no run pays for the writes
// of the one before.
void writeFlushed(const fs::path &path, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    // A write may take fewer bytes than asked, so the loop resumes at `done`; empty text skips it
    // and leaves an empty file.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        written = count > 0;
        done += written ? std::size_t(count) : 0;
    }
    if (!written || ::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

// A missing file counts as 0 bytes, so check() reports it in its own words instead of a filesystem
// exception.
std::uintmax_t sizeOf(const fs::path &path)
{
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(path, missing);
    return missing ? 0 : size;
}

} // namespace

RestoreScene::RestoreScene(const fs::path &root, int prefixCount)
    : root_(root), drives_(root / "drives")
{
    fs::create_directories(drives_);
    fs::permissions(drives_, fs::perms::owner_all);
    for (int slot = 0; slot < SlotCount; ++slot)
        fs::create_directories(root / ("folder" + std::to_string(slot)));
    // The places that every mapping publishes go to a home of the run's own,
    // never to the files of whoever runs the benchmark.
    useHomeBelow(root);
    fs::create_directories(gtkFile().parent_path());
    for (int prefix = 0; prefix < prefixCount; ++prefix) {
        // Pads to three digits: prefix 7 gives 1007, then "007" and folder p007. Names stay
        // distinct up to 1000 prefixes.
        const std::string digits = std::to_string(1000 + prefix).substr(1);
        const fs::path folder = root / "prefixes" / ("p" + digits);
        fs::create_directories(folder / "drive_c");
        fs::create_directories(folder / "dosdevices");
        // The target is relative to dosdevices, so it leads to the drive_c beside it. An existing
        // link makes this throw, so `root` must be fresh.
        fs::create_symlink("../drive_c", folder / "dosdevices" / "c:");
        prefixes_.push_back(folder);
    }
    ::setenv("SORVANE_DRIVES", drives_.c_str(), 1);
}

fs::path RestoreScene::gtkFile() const
{
    return root_ / "home" / ".config" / "gtk-3.0" / "bookmarks";
}

fs::path RestoreScene::kdeFile() const
{
    return root_ / "home" / ".local" / "share" / "user-places.xbel";
}

std::string RestoreScene::tenSlots(const std::string &options) const
{
    // `options` brings its own line ends, as in "Places=0\n".
    return tenSlotStore(root_) + (options.empty() ? "" : "[Options]\n" + options);
}

std::vector<fs::path> RestoreScene::prefixes(int count) const
{
    // `count` must lie between 0 and the constructor's prefixCount, or the range runs past the
    // vector.
    return {prefixes_.begin(), prefixes_.begin() + count};
}

RestoreCase RestoreScene::addCase(const std::string &name, const std::string &store) const
{
    std::string folder = name;
    // "wine 10" becomes "wine-10"; names that differ only in punctuation would share one store
    // folder.
    for (char &c : folder)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    RestoreCase made;
    made.name = name;
    made.windir = root_ / "stores" / folder;
    writeStore(made.windir, store);
    return made;
}

void RestoreScene::reset(const RestoreCase &which) const
{
    // Removes the links themselves, not the slot folders they lead to.
    for (const auto &entry : fs::directory_iterator(drives_))
        fs::remove(entry.path());
    // Without a GTK text the file is emptied rather than removed, unlike the KDE file below.
    writeFlushed(gtkFile(), which.gtk.value_or(""));
    if (which.kde)
        writeFlushed(kdeFile(), *which.kde);
    else
        fs::remove(kdeFile());
    // "c:" is Wine's own drive, which neither the product nor the floor replaces.
    for (const fs::path &prefix : which.prefixes) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (slot != 'c' - 'a')
                fs::remove(prefix / "dosdevices" / std::string{char('a' + slot), ':'});
        }
    }
    ::setenv("SORVANE_WINDIR", which.windir.c_str(), 1);
}

void RestoreScene::check(const RestoreCase &which, const std::string &program) const
{
    const auto fail = [&](const std::string &what) {
        throw std::runtime_error(program + " on \"" + which.name + "\" left " + what);
    };
    int links = 0;
    for (const auto &entry : fs::directory_iterator(drives_))
        links += entry.is_symlink() ? 1 : 0;
    if (links != SlotCount)
        fail(std::to_string(links) + " links in the drives folder");
    // Publishing adds lines, so a file no larger than its starting text was not published to.
    if (which.gtk && sizeOf(gtkFile()) <= which.gtk->size())
        fail("the GTK bookmarks without its places");
    // A case without a GTK text has its places off, so its KDE file is not examined.
    if (which.gtk && which.kde && sizeOf(kdeFile()) <= which.kde->size())
        fail("the KDE places without its places");
    for (const fs::path &prefix : which.prefixes) {
        // "j:" is the tenth letter; the one-process floor makes them in order and stops at the
        // first failure, so there the last stands for the rest.
        if (!fs::is_symlink(prefix / "dosdevices" / "j:"))
            fail(prefix.string() + " without its letters");
    }
}

std::string gtkBookmarksText(int lines, const fs::path &root)
{
    std::string text;
    for (int line = 0; line < lines; ++line) {
        const std::string number = std::to_string(line);
        text.append("file://").append((root / "projects" / ("project-" + number)).string());
        text.append(" project ").append(number).append("\n");
    }
    return text;
}

std::string kdePlacesText(int bookmarks)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n"
                       "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/"
                       "desktop-bookmarks\" xmlns:kdepriv=\"http://www.kde.org/kdepriv\" "
                       "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (int bookmark = 0; bookmark < bookmarks; ++bookmark) {
        const std::string name = "project" + std::to_string(bookmark);
        text.append(" <bookmark href=\"file:///srv/").append(name);
        text.append("\">\n  <title>").append(name).append("</title>\n  <info>\n");
        text.append("   <metadata owner=\"http://freedesktop.org\">\n"
                    "    <bookmark:icon name=\"folder\"/>\n   </metadata>\n");
        text.append("   <metadata owner=\"http://www.kde.org\">\n    <ID>1766000000/");
        text.append(std::to_string(bookmark)).append("</ID>\n   </metadata>\n  </info>\n");
        text.append(" </bookmark>\n");
    }
    // The one-process floor searches backwards for this closing tag and inserts its bookmarks in
    // front of it, so it must be present even with 0 bookmarks.
    return text + "</xbel>\n";
}

} // namespace bench

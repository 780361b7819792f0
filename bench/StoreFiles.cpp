/*
 * Builds the text of a slot store in memory, then sets up the disk and environment that a
 * benchmark run works in. Both store builders share the same section helpers, so a plain store and
 * a padded one hold identical slots. Failures to write, to make the work folder or to examine its
 * file system are thrown as std::runtime_error.
 */
#include "bench/StoreFiles.h"

#include <cstdlib>
#include <fstream>
#include <linux/magic.h>
#include <stdexcept>
#include <sys/vfs.h>
#include <unistd.h>

namespace bench {

namespace {

std::string slotSection(const std::string &name, const std::filesystem::path &folderRoot)
{
    std::string text = "[" + name + "]\n";
    for (int slot = 0; slot < 10; ++slot) {
        const std::string key = std::to_string(slot);
        // Only the exact name "Drive" gives letters, so slot 2 becomes "2=C"; any other name gives
        // folder paths, "2=<folderRoot>/folder2".
        if (name == "Drive")
            text += key + "=" + char('A' + slot) + "\n";
        else
            text += key + "=" + (folderRoot / ("folder" + key)).string() + "\n";
    }
    return text;
}

std::string noteSection(std::size_t number)
{
    // Adding 10000 and dropping the first digit pads to four: 7 gives "10007", then "0007". Every
    // section is thus 532 bytes long, but names repeat from number 10000 on.
    const std::string digits = std::to_string(10000 + number % 10000).substr(1);
    std::string text = "; notes ";
    text.append(digits).append(", edited by hand\n\n[Notes").append(digits).append("]\n");
    for (int key = 0; key < 50; ++key)
        text.append("k").append(std::to_string(key)).append("=v").append(digits).append("\n");
    return text;
}

} // namespace

std::string tenSlotStore(const std::filesystem::path &folderRoot)
{
    return slotSection("Drive", folderRoot) + slotSection("Folder", folderRoot);
}

std::string handEditedStore(std::size_t size, const std::filesystem::path &folderRoot)
{
    std::string text;
    std::size_t number = 0;
    // Whole sections are added, so the mark is overshot by less than one: for size 10000 the loop
    // stops at 8 sections, 4256 bytes. `number` runs on through all three loops. With size 0 only
    // the two slot sections remain.
    while (text.size() < size * 4 / 10)
        text += noteSection(number++);
    text.append("\n").append(slotSection("Drive", folderRoot));
    while (text.size() < size * 6 / 10)
        text += noteSection(number++);
    text.append("\n").append(slotSection("Folder", folderRoot));
    while (text.size() < size)
        text += noteSection(number++);
    return text;
}

void writeStore(const std::filesystem::path &windir, const std::string &text)
{
    std::filesystem::create_directories(windir);
    std::ofstream out(windir / "SORVTAB.ini", std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out a failed write, which the destructor would swallow; a failed open
    // leaves the stream failed and is caught here too.
    if (!out.flush())
        throw std::runtime_error("cannot write the store in " + windir.string());
}

std::filesystem::path makeWorkFolder(const std::string &name)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
    // mkdtemp replaces the six X's in place, so `pattern` then holds the real folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder like " + pattern);
    return pattern;
}

void requireDisk(const std::filesystem::path &folder)
{
    struct statfs status
    {};
    if (::statfs(folder.c_str(), &status) != 0)
        throw std::runtime_error("cannot examine the file system of " + folder.string());
    if (status.f_type == TMPFS_MAGIC || status.f_type == RAMFS_MAGIC)
        throw std::runtime_error(folder.string() +
                                 " is in memory (tmpfs), where fsync is free: set TMPDIR to a "
                                 "folder on a disk");
}

// Changes the environment of the whole process, so it must run before the programs that are to
// inherit it are started.
void useHomeBelow(const std::filesystem::path &root)
{
    const std::filesystem::path home = root / "home";
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / ".local" / "share");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
}

} // namespace bench

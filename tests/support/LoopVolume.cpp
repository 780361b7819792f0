/*
 * Builds an ext4 volume in an image file, attaches it to a loop device and puts a small hand-made
 * /dev in front of the real one. The constructor's order matters: mkfs, losetup and the first open
 * use the real /dev, and only when the replacement is filled is it bound over /dev. The mount
 * helpers then work on the calling process's mount namespace, so enterPrivateMountNamespace() has
 * to succeed first, or the changes would reach the mounts the process shares with others.
 */
#include "tests/support/LoopVolume.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/loop.h>
#include <sched.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// Reads errno, so it has to follow the failed call directly.
[[noreturn]] void fail(const std::string &step)
{
    throw std::runtime_error(step + ": " + std::strerror(errno));
}

void check(bool done, const std::string &step)
{
    if (!done)
        fail(step);
}

// What `command` prints, its line end dropped; throws when it fails.
std::string output(const std::string &command)
{
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        fail(command);
    std::string text;
    char buffer[256];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, read);
    // pclose waits for the command and returns its status, so the output is read to its end first.
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string freshUuid()
{
    std::ifstream source("/proc/sys/kernel/random/uuid");
    std::string uuid;
    if (!std::getline(source, uuid) || uuid.empty())
        throw std::runtime_error("no UUID from /proc/sys/kernel/random/uuid");
    return uuid;
}

// mknod cuts the mode by the umask, so chmod sets it again. The mask drops the file type bits:
// S_IFCHR | 0666 becomes 0666.
void makeNode(const fs::path &path, mode_t mode, dev_t device)
{
    check(mknod(path.c_str(), mode, device) == 0, "mknod " + path.string());
    check(chmod(path.c_str(), mode & 07777) == 0, "chmod " + path.string());
}

} // namespace

std::string enterPrivateMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("cannot make a mount namespace (unshare): ") + std::strerror(errno);
    // The new namespace starts as a copy whose shared mounts still pass mounts and unmounts on to
    // the old one; making them all private, recursively, stops that.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return std::string();
}

LoopVolume::LoopVolume(const fs::path &scratch) : uuid_(freshUuid())
{
    const fs::path image = scratch / "volume.img";
    {
        std::ofstream file(image);
    }
    // Grows the empty file to 16 MiB (16 times 2^20 bytes) without writing data.
    fs::resize_file(image, 16 << 20);
    // -F makes mkfs accept a regular file, which is not a block device.
    output("mkfs.ext4 -q -F -U " + uuid_ + " '" + image.string() + "' 2>&1");
    device_ = output("losetup --find --show '" + image.string() + "'");
    held_ = open(device_.c_str(), O_RDWR | O_CLOEXEC);
    check(held_ >= 0, "open " + device_.string());
    // Detached when the last user goes: the mounts of this namespace and this
    // descriptor, which a process that ends without its destructors still closes.
    loop_info64 info{};
    check(ioctl(held_, LOOP_GET_STATUS64, &info) == 0, "LOOP_GET_STATUS64");
    // The status was read first so that setting it back changes this flag alone.
    info.lo_flags |= LO_FLAGS_AUTOCLEAR;
    check(ioctl(held_, LOOP_SET_STATUS64, &info) == 0, "LOOP_SET_STATUS64");
    struct stat status
    {};
    check(stat(device_.c_str(), &status) == 0, "stat " + device_.string());

    dev_ = scratch / "dev";
    const fs::path &dev = dev_;
    fs::create_directories(dev);
    check(::mount("tmpfs", dev.c_str(), "tmpfs", 0, "mode=0755") == 0,
          "mount tmpfs " + dev.string());
    const std::pair<const char *, dev_t> devices[] = {
        {"null", makedev(1, 3)},   {"zero", makedev(1, 5)},    {"full", makedev(1, 7)},
        {"random", makedev(1, 8)}, {"urandom", makedev(1, 9)}, {"tty", makedev(5, 0)},
    };
    for (const auto &[name, number] : devices)
        makeNode(dev / name, S_IFCHR | 0666, number);
    // Uses the real device's number, so that after the bind the path in device_ still leads to the
    // same loop device.
    makeNode(dev / device_.filename(), S_IFBLK | 0660, status.st_rdev);
    fs::create_directories(dev / "disk" / "by-uuid");
    // The relative target climbs from disk/by-uuid to the top of the folder, so the link holds
    // both under scratch and under /dev.
    fs::create_symlink(fs::path("../..") / device_.filename(), dev / "disk" / "by-uuid" / uuid_);
    fs::create_symlink("/proc/self/fd", dev / "fd");
    check(::mount(dev.c_str(), "/dev", nullptr, MS_BIND, nullptr) == 0, "bind over /dev");
}

LoopVolume::~LoopVolume()
{
    // The bind goes before the tmpfs it shows. MNT_DETACH lets both go even while something in
    // them is still open.
    umount2("/dev", MNT_DETACH);
    if (!dev_.empty())
        umount2(dev_.c_str(), MNT_DETACH);
    if (held_ >= 0)
        close(held_);
}

void LoopVolume::mount(const fs::path &folder) const
{
    fs::create_directories(folder);
    check(::mount(device_.c_str(), folder.c_str(), "ext4", 0, nullptr) == 0,
          "mount " + device_.string() + " at " + folder.string());
}

void LoopVolume::move(const fs::path &from, const fs::path &to)
{
    fs::create_directories(to);
    check(::mount(from.c_str(), to.c_str(), nullptr, MS_MOVE, nullptr) == 0,
          "move " + from.string() + " to " + to.string());
}

void LoopVolume::bind(const fs::path &folder, const fs::path &at)
{
    fs::create_directories(at);
    check(::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0,
          "bind " + folder.string() + " at " + at.string());
}

void LoopVolume::cover(const fs::path &folder)
{
    check(::mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) == 0,
          "mount tmpfs over " + folder.string());
}

void LoopVolume::unmount(const fs::path &folder)
{
    check(umount2(folder.c_str(), 0) == 0, "unmount " + folder.string());
}

} // namespace testing_support

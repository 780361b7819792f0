#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Makes the calling process's mount namespace its own, every mount in it private,
// so that what a test mounts is seen by it and the programs it starts alone, and
// goes when they end. Call it while the process is one thread (a suite's set-up).
// Returns the empty string when done, else why it cannot be (not root, no
// unshare in this container).
std::string enterPrivateMountNamespace();

// A volume of its own for a test that mounts, moves and unmounts one: an ext4
// file system of a fresh UUID made in a file in `scratch` and attached to a loop
// device, which /dev/disk/by-uuid names by that UUID. /dev is replaced, in the
// test's private mount namespace only, by a folder of the few devices a test
// needs, the loop device and its by-uuid link, as udev would make them (a
// container has no udev). The loop device detaches itself when the process ends.
// Needs root, mkfs.ext4 and losetup; the constructor throws std::runtime_error
// saying which step failed.
class LoopVolume
{
public:
    explicit LoopVolume(const std::filesystem::path &scratch);
    ~LoopVolume();
    LoopVolume(const LoopVolume &) = delete;
    LoopVolume &operator=(const LoopVolume &) = delete;

    const std::string &uuid() const { return uuid_; }
    const std::filesystem::path &device() const { return device_; }

    // Mounts the volume at `folder` (made when missing).
    void mount(const std::filesystem::path &folder) const;
    // Moves the mount at `from` to `to` (made when missing): the same volume
    // under another mount point.
    static void move(const std::filesystem::path &from, const std::filesystem::path &to);
    // Shows `folder` (of any mount) at `at` too.
    static void bind(const std::filesystem::path &folder, const std::filesystem::path &at);
    // Mounts an empty tmpfs over `folder`, hiding what was mounted there.
    static void cover(const std::filesystem::path &folder);
    // Unmounts what is mounted at `folder`.
    static void unmount(const std::filesystem::path &folder);

private:
    std::string uuid_;
    std::filesystem::path device_;
    std::filesystem::path dev_; // the folder shown as /dev
    int held_ = -1;             // the loop device, open while the volume lives
};

} // namespace testing_support

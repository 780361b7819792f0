#pragma once

#include "platform/drives/Drives.h"

#include <filesystem>
#include <utility>

namespace testing_support {

// Gives platform::drives() the table `drives` for as long as the object lives.
class ControlledDrives
{
public:
    explicit ControlledDrives(platform::DriveTable drives)
        : previous_(platform::setDriveTableSource([drives = std::move(drives)] { return drives; }))
    {}
    ~ControlledDrives() { platform::setDriveTableSource(std::move(previous_)); }
    ControlledDrives(const ControlledDrives &) = delete;
    ControlledDrives &operator=(const ControlledDrives &) = delete;

private:
    platform::DriveTableSource previous_;
};

// Moves the process into `folder` for as long as the object lives.
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::filesystem::path &folder)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace testing_support

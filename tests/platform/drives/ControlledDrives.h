#pragma once

#include "platform/drives/Drives.h"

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

} // namespace testing_support

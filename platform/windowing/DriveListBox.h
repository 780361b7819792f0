#pragma once

#include "platform/drives/Drives.h"

#include <QComboBox>
#include <string>

namespace windowing {

// The drive list: a drop-down of the drives of platform::drives(), read once when
// it is made, starting on the drive of the process's current folder.
class DriveListBox : public QComboBox
{
    Q_OBJECT

public:
    // Throws platform::Error when the drive table cannot be read or no drive of it
    // holds the process's current folder.
    explicit DriveListBox(QWidget *parent = nullptr);

    // The mount point of the selected drive.
    std::string Drive() const;

    // Selects the drive that holds `path` (a mount point is its own drive). Throws
    // platform::Error when no drive of the list holds it; the selection then stays.
    void setDrive(const std::string &path);

signals:
    // The selected drive changed, by the user or by setDrive; selecting the drive
    // that is already selected raises none.
    void Change();

private:
    platform::DriveTable table_;
};

} // namespace windowing

/*
 * Fills a drop-down from a drive table read once and keeps row n on entry n of table_, so a row
 * converts to a mount point and back without its text being read.
 */
#include "platform/windowing/DriveListBox.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <filesystem>

namespace windowing {

DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent), table_(platform::drives())
{
    for (const std::string &mountPoint : table_)
        addItem(QString::fromStdString(mountPoint));
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        throw platform::Error("the process has no current folder: " + error.message());
    setDrive(current.string());
    // Connected only now: filling the list and the first selection are no change.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveListBox::Change);
}

std::string DriveListBox::Drive() const
{
    return table_.at(static_cast<std::size_t>(currentIndex()));
}

void DriveListBox::setDrive(const std::string &path)
{
    // Looked up before the selection is touched, so a throw here leaves the old row selected.
    const std::string drive = platform::driveOf(table_, path);
    const auto position = std::find(table_.begin(), table_.end(), drive) - table_.begin();
    setCurrentIndex(static_cast<int>(position));
}

} // namespace windowing

#pragma once

#include <QListWidget>
#include <string>

namespace windowing {

// The directory list: the chain of parent folders from the root down to the open
// folder, then all its subfolders, sorted, the dot folders after the others. A
// click only highlights an entry; a double click or Enter on it opens it.
class DirListBox : public QListWidget
{
    Q_OBJECT

public:
    // Opens the process's current folder. Throws platform::Error when it has none
    // or it cannot be listed.
    explicit DirListBox(QWidget *parent = nullptr);

    // The open folder, absolute, without a trailing '/' except at the root; never
    // an entry that is only highlighted.
    std::string Path() const;

    // Opens the current folder of the drive mounted at `drive` (a mount point of
    // platform::drives()). Throws platform::Error when that drive is not ready;
    // the open folder then stays.
    void setPath(const std::string &drive);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(const std::string &folder);
    void openEntry(QListWidgetItem *entry);

    std::string path_;
};

} // namespace windowing

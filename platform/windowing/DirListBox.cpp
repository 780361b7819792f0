#include "platform/windowing/DirListBox.h"

#include "platform/PlatformError.h"
#include "platform/drives/Drives.h"
#include "platform/windowing/FileNameText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace windowing {

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int IndentPerLevel = 2;

struct Subfolder
{
    QString name;
    std::string path;
    bool dotted; // the name starts with a dot
};

// Every subfolder of `folder`, sorted for people, the dot folders after the
// others: a home folder holds dozens of them, and listed among the rest they
// would push the folders a user works in out of the small list. A broken link or
// an entry whose type cannot be read is no folder to open, so it is not listed.
std::vector<Subfolder> subfoldersOf(const std::string &folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    std::vector<Subfolder> subfolders;
    while (!error && entry != std::filesystem::directory_iterator()) {
        std::error_code typeError;
        if (entry->is_directory(typeError)) {
            const std::string name = entry->path().filename().string();
            subfolders.push_back(
                {fileNameText(name), entry->path().string(), name.starts_with('.')});
        }
        entry.increment(error);
    }
    if (error)
        throw platform::Error("cannot list the folder " + folder + ": " + error.message(),
                              platform::Error::Kind::FileNotReadable);
    std::sort(subfolders.begin(), subfolders.end(), [](const Subfolder &a, const Subfolder &b) {
        if (a.dotted != b.dotted)
            return b.dotted;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return subfolders;
}

// The folders from the root down to `folder`, `folder` included.
std::vector<std::filesystem::path> chainOf(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> chain;
    std::filesystem::path step;
    for (const std::filesystem::path &part : folder) {
        if (part.empty())
            continue;
        step /= part;
        chain.push_back(step);
    }
    return chain;
}

QString displayName(const std::filesystem::path &folder)
{
    const std::string name = folder.has_filename() ? folder.filename().string() : folder.string();
    return fileNameText(name);
}

} // namespace

DirListBox::DirListBox(QWidget *parent) : QListWidget(parent)
{
    // The open and the closed folder pictures come in different sizes; one size
    // for both keeps every row as high as the text and the names lined up.
    setIconSize(QSize(16, 16));
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        throw platform::Error("the process has no current folder: " + error.message());
    open(current.lexically_normal().string());
    connect(this, &QListWidget::itemDoubleClicked, this, &DirListBox::openEntry);
}

std::string DirListBox::Path() const
{
    return path_;
}

void DirListBox::setPath(const std::string &drive)
{
    open(platform::readyFolderOf(platform::drives(), drive));
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the highlighted entry here and goes no further, so that no
    // dialog around the list takes it as its own.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openEntry(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirListBox::open(const std::string &folder)
{
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    const std::vector<Subfolder> subfolders = subfoldersOf(normal);

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirIcon);
    int depth = 0;
    for (const std::filesystem::path &step : chainOf(normal)) {
        auto *entry = new QListWidgetItem(
            openIcon, QString(depth * IndentPerLevel, QChar(' ')) + displayName(step), this);
        entry->setData(PathRole, QByteArray::fromStdString(step.string()));
        ++depth;
    }
    QListWidgetItem *openEntry = item(count() - 1);
    for (const Subfolder &subfolder : subfolders) {
        auto *entry = new QListWidgetItem(
            closedIcon, QString(depth * IndentPerLevel, QChar(' ')) + subfolder.name, this);
        entry->setData(PathRole, QByteArray::fromStdString(subfolder.path));
    }
    setCurrentItem(openEntry);
    path_ = normal;
}

void DirListBox::openEntry(QListWidgetItem *entry)
{
    if (!entry)
        return;
    // A folder that went away or may not be read since it was listed is not
    // opened; the beep says so, and the open folder stays.
    try {
        open(entry->data(PathRole).toByteArray().toStdString());
    } catch (const platform::Error &) {
        QApplication::beep();
    }
}

} // namespace windowing

#include "manager/Form3.h"

#include "manager/PrefixStateText.h"
#include "manager/SlotStateIcon.h"
#include "platform/DrivesFolder.h"
#include "platform/PlatformError.h"
#include "platform/drives/LoginReport.h"
#include "platform/drives/SlotState.h"
#include "platform/drives/Volumes.h"
#include "platform/drives/WaitingSlots.h"
#include "platform/windowing/ListBox.h"
#include "platform/wine/FlatpakAccess.h"
#include "platform/wine/PrefixDiscovery.h"
#include "platform/wine/WineLetters.h"
#include "store/SlotStateText.h"

#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <algorithm>

namespace {

// A line per prefix, then, for a live letter that some prefix's own entry
// holds, the line that says so, and a line for each Flatpak that the mapping of
// `folder` does not reach.
QString prefixLines(const std::vector<platform::wine::PrefixLetter> &states,
                    const std::vector<std::filesystem::path> &holders,
                    const std::vector<platform::wine::UnreachedFlatpak> &unreached,
                    const std::string &letter, const std::string &folder)
{
    QString lines;
    for (const auto &entry : states)
        lines +=
            QStringLiteral("\n") + QString::fromStdString(Module1::PrefixStateLine(entry, letter));
    if (!holders.empty())
        lines +=
            QStringLiteral("\n") + QString::fromStdString(Module1::UnreachedLine(holders, letter));
    for (const auto &flatpak : unreached)
        lines += QStringLiteral("\n") + QString::fromStdString(Module1::FlatpakUnreachedText(
                                            flatpak.app, folder, flatpak.problem));
    return lines;
}

// What a row says of its slot's state: the state's name, the reason on the next
// line, then the prefixes' lines. The tooltip shows it, and a screen reader reads
// it as the row's description, so that both always say the same.
QString slotStateText(const platform::SlotStatus &status, const std::string &letter,
                      const std::string &folder, const QString &prefixLines)
{
    const std::string_view title = Module1::SlotStateTitle(status.state);
    return QStringLiteral("%1\n%2%3")
        .arg(QString::fromUtf8(title.data(), qsizetype(title.size())),
             QString::fromStdString(Module1::SlotStateReason(status, letter, folder)), prefixLines);
}

// The line of a slot whose stored folder is missing and was found on its volume
// mounted elsewhere.
QString foundLine(const std::string &storedFolder, const platform::SlotFolder &found)
{
    if (!found.foundOnVolume())
        return {};
    return QStringLiteral("\n") +
           QString::fromStdString(Module1::FoundOnVolumeText(storedFolder, found));
}

// This session's login report, or why there is none to read: read once for all
// the rows.
struct LoginRecord
{
    std::optional<platform::LoginReport> report;
    QString unreadable; // the reason, when the report is there and cannot be read
};

LoginRecord readLoginRecord()
{
    try {
        return {platform::readLoginReport(), {}};
    } catch (const platform::Error &error) {
        return {std::nullopt, QStringLiteral("ログイン時の復元の記録を読めません: %1")
                                  .arg(QString::fromStdString(error.what()))};
    }
}

// The line a set row adds about the login: its result when that differs from
// the slot's state now, or that no restore ran in this session.
QString loginLine(const LoginRecord &login, int slot, platform::SlotState now,
                  const std::string &letter, const std::string &folder)
{
    if (now == platform::SlotState::Unset)
        return {};
    if (!login.unreadable.isEmpty())
        return QStringLiteral("\n") + login.unreadable;
    if (!login.report) {
        const std::string_view text = Module1::NoLoginRestoreText;
        return QStringLiteral("\n") + QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    if (std::size_t(slot) >= login.report->results.size())
        return {};
    const std::string line =
        Module1::LoginResultLine(login.report->results[std::size_t(slot)], now, letter, folder);
    return line.empty() ? QString() : QStringLiteral("\n") + QString::fromStdString(line);
}

// A process's end on the event loop: it keeps the process's descriptor, which
// polls readable once the process has ended, as long as it watches it.
class ProcessEnd : public QSocketNotifier
{
public:
    ProcessEnd(platform::Descriptor process, QObject *parent)
        : QSocketNotifier(process.get(), QSocketNotifier::Read, parent),
          process_(std::move(process))
    {}

private:
    platform::Descriptor process_;
};

} // namespace

void Form3::ShowSlotStates()
{
    showSlotStates(painted_ ? platform::wine::configuredPrefixes()
                            : std::vector<std::filesystem::path>());
}

void Form3::showSlotStates(const std::vector<std::filesystem::path> &prefixes)
{
    const platform::CheckedFolder drives = platform::checkedDrivesFolder();
    // Each prefix is read once for all the rows.
    const std::vector<platform::wine::PrefixLetters> letters =
        platform::wine::readPrefixLetters(prefixes, drives.path);
    const platform::wine::FlatpakSandboxes sandboxes(letters);
    const LoginRecord login = readLoginRecord();
    platform::Waiting waiting = platform::waitingSlotsShown();
    for (int slot = 0; slot < List1->count(); ++slot) {
        QListWidgetItem *row = List1->item(slot);
        const std::string letter = row->data(LetterRole).toByteArray().toStdString();
        const std::string folder = row->data(FolderRole).toByteArray().toStdString();
        // A set slot is judged by the folder a restore maps: the stored one, or
        // the same folder on its volume mounted elsewhere.
        const platform::SlotFolder found =
            letter.empty() ? platform::SlotFolder{folder, {}}
                           : platform::resolveSlotFolder(
                                 folder, {row->data(VolumeRole).toByteArray().toStdString(),
                                          row->data(InsideRole).toByteArray().toStdString()});
        const platform::SlotStatus status =
            platform::withWaiting(platform::slotStatus(letter, found.folder, drives), slot, letter,
                                  folder, waiting.entries);
        const auto states = platform::wine::slotLetterStates(letters, letter);
        const bool live = platform::isLive(status.state);
        const std::vector<std::filesystem::path> holders =
            live ? platform::wine::holdingPrefixes(states) : std::vector<std::filesystem::path>();
        const auto unreached = live ? sandboxes.unreached(states, status.linkTarget)
                                    : std::vector<platform::wine::UnreachedFlatpak>();
        const bool everywhere =
            holders.empty() && std::none_of(unreached.begin(), unreached.end(),
                                            [](const auto &f) { return f.mayNotRead(); });
        const QString text =
            slotStateText(status, letter, found.folder,
                          foundLine(folder, found) +
                              prefixLines(states, holders, unreached, letter, status.linkTarget)) +
            loginLine(login, slot, status.state, letter, folder);
        row->setIcon(SlotStateIcon(status.state,
                                   everywhere ? SlotReach::Everywhere : SlotReach::NotEverywhere));
        row->setToolTip(text);
        row->setData(Qt::AccessibleDescriptionRole, text);
        const std::string_view word = platform::stateWord(status.state);
        row->setData(StateRole, QString::fromLatin1(word.data(), qsizetype(word.size())));
    }
    watchDrivesFolder();
    watchFollower(std::move(waiting.follower));
}

void Form3::paintEvent(QPaintEvent *event)
{
    windowing::Form::paintEvent(event);
    if (painted_)
        return;
    painted_ = true;
    // Without prefixes the rows are complete already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const auto prefixes = platform::wine::configuredPrefixes(); !prefixes.empty())
                showSlotStates(prefixes);
        },
        Qt::QueuedConnection);
}

void Form3::watchFollower(platform::Descriptor follower)
{
    // Only the end of the follower the rows show now matters. The notifier
    // watched until now may be the one whose end asked for this showing.
    if (followerEnd_) {
        followerEnd_->setEnabled(false);
        followerEnd_->deleteLater();
        followerEnd_ = nullptr;
    }
    if (!follower.valid())
        return;
    followerEnd_ = new ProcessEnd(std::move(follower), this);
    connect(followerEnd_, &QSocketNotifier::activated, this, &Form3::ShowSlotStates);
}

void Form3::watchDrivesFolder()
{
    // The folder may come into being only with the first mapping, and a watch
    // ends when its folder goes: each showing picks it up again.
    const std::filesystem::path folder = platform::drivesFolder();
    const QString drives = QString::fromStdString(folder.string());
    std::error_code error;
    if (drivesWatcher_ && drivesWatcher_->directories().contains(drives))
        return;
    if (!std::filesystem::is_directory(folder, error))
        return;
    if (!drivesWatcher_) {
        drivesWatcher_ = new QFileSystemWatcher(this);
        connect(drivesWatcher_, &QFileSystemWatcher::directoryChanged, this,
                &Form3::ShowSlotStates);
    }
    drivesWatcher_->addPath(drives);
}

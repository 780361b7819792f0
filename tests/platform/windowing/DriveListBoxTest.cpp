/*
 * Checks how a DriveListBox picks and reports a drive, using a drive list laid down by
 * ControlledDrives. The drives and the current folder are set before the list is made, since its
 * rows and first selection come from them. The tests then change the drive through setDrive or a
 * key and count the Change signals with a spy.
 */
#include "platform/windowing/DriveListBox.h"
#include "platform/PlatformError.h"
#include "tests/platform/drives/ControlledDrives.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/TempEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>

using testing_support::ControlledDrives;
using testing_support::CurrentFolder;
using testing_support::TempEnvironment;
using windowing::DriveListBox;

class DriveListBoxTest : public QObject
{
    Q_OBJECT

private:
    // Declared first because the two paths below are built from its root.
    TempEnvironment environment_;
    std::string usb_ = (environment_.root() / "usb").string();
    std::string disk_ = (environment_.root() / "disk").string();

private slots:
    void init()
    {
        std::filesystem::create_directories(std::filesystem::path(disk_) / "work");
        std::filesystem::create_directories(usb_);
    }

    void listsTheDrivesAndStartsOnTheCurrentOne()
    {
        ControlledDrives drives({"/", disk_, usb_});
        CurrentFolder current(std::filesystem::path(disk_) / "work");
        DriveListBox list;

        QCOMPARE(list.count(), 3);
        QCOMPARE(list.itemText(0), QString("/"));
        QCOMPARE(list.itemText(1), QString::fromStdString(disk_));
        QCOMPARE(list.itemText(2), QString::fromStdString(usb_));
        QCOMPARE(list.Drive(), disk_);
    }

    void aPathSelectsItsDriveAndEveryChangeIsSignalled()
    {
        ControlledDrives drives({"/", disk_, usb_});
        CurrentFolder current(disk_);
        DriveListBox list;
        QSignalSpy changes(&list, &DriveListBox::Change);

        // This folder is never created, so the drive is found from the path alone. Both "/" and
        // usb_ contain it, and the longer one wins.
        list.setDrive(usb_ + "/photos/2024");
        QCOMPARE(list.Drive(), usb_);
        QCOMPARE(changes.count(), 1);

        // Both paths lie on the drive already selected, so the count stays at 1.
        list.setDrive(usb_);
        list.setDrive(usb_ + "/other");
        QCOMPARE(changes.count(), 1);

        list.setDrive("/usr");
        QCOMPARE(list.Drive(), std::string("/"));
        QCOMPARE(changes.count(), 2);
    }

    void aChangeByTheUserIsSignalled()
    {
        ControlledDrives drives({"/", disk_, usb_});
        CurrentFolder current(disk_);
        DriveListBox list;
        list.show();
        QSignalSpy changes(&list, &DriveListBox::Change);

        // One step down from disk_ in the second row leads to usb_ in the third.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.Drive(), usb_);
        QCOMPARE(changes.count(), 1);
    }

    void aPathOnNoDriveKeepsTheSelection()
    {
        // Without "/" in the list no drive contains /usr, so setDrive throws and must leave the
        // selection alone and send no signal.
        ControlledDrives drives({disk_, usb_});
        CurrentFolder current(disk_);
        DriveListBox list;
        QSignalSpy changes(&list, &DriveListBox::Change);

        QVERIFY_THROWS_EXCEPTION(platform::Error, list.setDrive("/usr"));
        QCOMPARE(list.Drive(), disk_);
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(DriveListBoxTest)
#include "DriveListBoxTest.moc"

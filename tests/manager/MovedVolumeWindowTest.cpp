/*
 * Drives the create dialog and the main window over a real loop volume that is mounted and moved
 * in a mount namespace of the process's own. main enters that namespace before the application
 * object exists and leaves the reason for a failure in a global, which initTestCase turns into a
 * skip. One volume serves the whole run, while each test gets a new temporary environment and
 * mounts the volume under its root through mountVolume. That call records the mount point, so that
 * cleanup can detach it before the environment goes away.
 */
#include "manager/Form1.h"
#include "manager/Form2.h"
#include "manager/Form3.h"
#include "manager/Module1.h"
#include "platform/drives/LoginReport.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/App.h"
#include "platform/windowing/ListBox.h"
#include "store/Module1.h"
#include "store/SlotStateText.h"
#include "store/SlotVolumes.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/StdStringPrinters.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TempEnvironment.h"

#include <QPointer>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sys/mount.h>

namespace fs = std::filesystem;
using testing_support::AnsweredQuestions;
using testing_support::clickButton;
using testing_support::LoopVolume;
using testing_support::ModalStep;
using testing_support::TempEnvironment;

namespace {

// Set by main, before Qt starts a thread: a process of more than one thread
// cannot have a mount namespace of its own.
std::string whyNoNamespace;

} // namespace

// The manager with a folder on a volume that comes and goes: the create
// dialog keeps the volume beside the slot, and the main window's row of a
// folder found on the volume mounted elsewhere says where.
class MovedVolumeWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!whyNoNamespace.empty())
            QSKIP(qPrintable("needs root, for a mount namespace of the test's own: " +
                             QString::fromStdString(whyNoNamespace)));
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/sorvane-volume-XXXXXX";
        QVERIFY(mkdtemp(name));
        scratch_ = name;
        try {
            volume_ = std::make_unique<LoopVolume>(scratch_);
        } catch (const std::exception &error) {
            // The skip leaves volume_ null and the scratch folder in place; cleanupTestCase still
            // runs and removes the folder.
            QSKIP(qPrintable(QStringLiteral("needs mkfs.ext4 and losetup for a loop device: ") +
                             error.what()));
        }
    }

    void cleanupTestCase()
    {
        // The volume was made on the scratch folder, so it is dropped before that folder is
        // removed. scratch_ is still empty when initTestCase skipped before making one.
        volume_.reset();
        if (!scratch_.empty())
            fs::remove_all(scratch_);
    }

    void init()
    {
        environment_ = std::make_unique<TempEnvironment>();
        // Only the folder found elsewhere is to be said; no login to tell of.
        platform::writeLoginReport({"t", std::vector<platform::LoginSlot>(10)});
        // Commands the manager starts do nothing here. The starter that was in place is kept, so
        // that cleanup can put it back.
        previousStarter_ =
            platform::setProgramStarter([](std::string_view, platform::WindowStyle) {});
    }

    void cleanup()
    {
        // The forms go while the environment and the mounts are still there. A QPointer is null
        // when the test made no such form or the form is already gone, and deleting null does
        // nothing.
        delete dialog_.data();
        delete window_.data();
        platform::setProgramStarter(previousStarter_);
        // Newest mount first. A test that moves the volume has both the old and the new point in
        // the list; the result is not checked, so a point with nothing mounted on it does not stop
        // the loop.
        for (auto point = mounted_.rbegin(); point != mounted_.rend(); ++point)
            umount2(point->c_str(), MNT_DETACH);
        mounted_.clear();
        environment_.reset();
    }

    void createKeepsTheVolumeAfterTheSlotsOwnValues()
    {
        const fs::path photos = mountVolume(environment_->root() / "DISK") / "photos";
        fs::create_directories(photos);
        environment_->writeStore("[Drive]\n1=Y\n[Folder]\n1=/elsewhere\n");
        const testing_support::CurrentFolder here(photos);
        AnsweredQuestions yes(windowing::AnswerYes);
        Module1::SelectedSlot = 3;
        auto *dialog = new Form1;
        dialog_ = dialog;
        dialog->Show(windowing::ShowMode::Modeless);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        {
            // Armed before the click, because the click on Command1 returns only once the modal
            // picker has closed. The block ends the step's timer before the test goes on.
            ModalStep<Form2> pick([](Form2 &picker) { clickButton(picker, "Command2"); });
            clickButton(*dialog, "Command1");
            QVERIFY(pick.ran());
        }
        clickButton(*dialog, "Command2");

        // The new keys follow slot 1's in both sections, and [Volumes] comes last. The folder is
        // kept there relative to the volume's root: <root>/DISK/photos with the volume mounted at
        // <root>/DISK gives Inside3=/photos.
        QCOMPARE(environment_->readStore(),
                 "[Drive]\n1=Y\n3=Z\n[Folder]\n1=/elsewhere\n3=" + photos.string() +
                     "\n[Volumes]\nVolume3=UUID=" + volume_->uuid() + "\nInside3=/photos\n");
    }

    void rowOfAFolderFoundWhereTheVolumeIsNowSaysWhere()
    {
        const fs::path disk = mountVolume(environment_->root() / "DISK");
        const fs::path photos = disk / "photos";
        fs::create_directories(photos);
        environment_->writeStore("[Drive]\n3=Z\n[Folder]\n3=" + photos.string() + "\n");
        Module1::SetSlotVolume(3, photos.string());
        const fs::path found = environment_->root() / "DISK1" / "photos";
        // The store still names DISK/photos, while the same folder is now at DISK1/photos. The new
        // mount point is recorded by hand, since it did not come through mountVolume.
        LoopVolume::move(disk, found.parent_path());
        mounted_.push_back(found.parent_path());

        const platform::SlotFolder foundOn{found.string(), "UUID=" + volume_->uuid()};
        const QString line =
            QString::fromStdString(Module1::FoundOnVolumeText(photos.string(), foundOn));
        showMainWindow();
        QListWidgetItem *row = list()->item(3);
        QCOMPARE(row->data(Form3::StateRole).toString(), QStringLiteral("unmapped"));
        QCOMPARE(row->toolTip(),
                 QStringLiteral("未接続\nZ: はドライブとして作成されていません\n") + line);

        // Once the drive leads there, the row is live.
        fs::create_directories(environment_->drivesFolder());
        // The link leads to where the folder is now, not to the stored path. The row's text goes
        // on showing the stored path, and only the tooltip names the found one.
        fs::create_directory_symlink(found, environment_->drivesFolder() / "Z:");
        window_->ListRenewal();
        row = list()->item(3);
        QCOMPARE(row->text(), QString::fromStdString(photos.string()) + QStringLiteral(" →  Z:"));
        QCOMPARE(row->data(Form3::StateRole).toString(), QStringLiteral("live"));
        QCOMPARE(row->toolTip(), QStringLiteral("接続済み\nZ: は「%1」を指しています\n")
                                         .arg(QString::fromStdString(found.string())) +
                                     line);
    }

private:
    // The reference points into mounted_ and holds only until the next mount is added, so callers
    // copy the path or build a new one from it at once.
    const fs::path &mountVolume(const fs::path &point)
    {
        volume_->mount(point);
        return mounted_.emplace_back(point);
    }

    void showMainWindow()
    {
        window_ = new Form3;
        window_->Show();
    }

    windowing::ListBox *list() const
    {
        return window_->findChild<windowing::ListBox *>(QStringLiteral("List1"));
    }

    fs::path scratch_;
    std::unique_ptr<LoopVolume> volume_;
    std::unique_ptr<TempEnvironment> environment_;
    std::vector<fs::path> mounted_;
    platform::ProgramStarter previousStarter_;
    testing_support::RecordedEnds ends_;
    QPointer<Form1> dialog_;
    QPointer<Form3> window_;
};

int main(int argc, char **argv)
{
    whyNoNamespace = testing_support::enterPrivateMountNamespace();
    windowing::App app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    app.setQuitOnLastWindowClosed(false);
    MovedVolumeWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MovedVolumeWindowTest.moc"

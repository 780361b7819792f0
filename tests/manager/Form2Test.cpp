/*
 * Drives the folder picker Form2 with simulated clicks, keys and focus changes and checks which
 * folder it leaves in Module1::SelectedFolder. Before a test runs, init builds a temporary tree
 * and a controlled drive table, and open then shows the picker and waits until it is active. The
 * tests reach Dir1 and Drive1 by object name, move through them with entryFor, doubleClick and
 * chooseDrive, and press Command2 to confirm or Command1 to cancel. SelectedFolder is global and
 * outlives a form, so init clears it. An AnsweredQuestions object has to exist before a step that
 * may raise a message.
 */
#include "manager/Form2.h"
#include "manager/Module1.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/DirListBox.h"
#include "platform/windowing/DriveListBox.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"
#include "tests/manager/FormFixture.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/StdStringPrinters.h"
#include "tests/platform/windowing/WindowingSeams.h"

#include <filesystem>
#include <functional>
#include <memory>

using testing_support::AnsweredQuestions;
using testing_support::clickButton;
using testing_support::ControlledDrives;
using testing_support::FormFixture;
using windowing::DirListBox;
using windowing::DriveListBox;
using windowing::ShowMode;

namespace {

const QString NotReady = QStringLiteral("指定したドライブの準備ができていません。");

// Matches on the path bytes kept under Qt::UserRole, not on the row's visible text. The comparison
// is exact, so the path must be spelt as the list stores it; nullptr means that no row has it.
QListWidgetItem *entryFor(DirListBox &list, const std::filesystem::path &path)
{
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->data(Qt::UserRole).toByteArray().toStdString() == path.string())
            return list.item(row);
    }
    return nullptr;
}

void doubleClick(DirListBox &list, QListWidgetItem *entry)
{
    // QVERIFY returns from this helper only. A missing row marks the test as failed and skips the
    // clicks, but the calling test carries on with its next line.
    QVERIFY(entry);
    // The row has to be scrolled into view first, because visualItemRect gives viewport
    // coordinates and a click outside the viewport would miss it.
    list.scrollToItem(entry);
    const QPoint centre = list.visualItemRect(entry).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

void chooseDrive(DriveListBox &drives, const std::string &mountPoint)
{
    // Changing the index in code sets off the same handling in the form as a user's choice. The
    // mount point must equal an entry's text; findText gives -1 for one that is not listed.
    drives.setCurrentIndex(drives.findText(QString::fromStdString(mountPoint)));
}

using DirAction = std::function<void(DirListBox &)>;

} // namespace

// Lets a std::function travel as a test data column through QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DirAction)

class Form2Test : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture<Form2>> fixture_;
    std::filesystem::path home_;
    std::filesystem::path usb_;
    std::filesystem::path missing_;
    std::unique_ptr<ControlledDrives> drives_;

    Form2 *form() const { return fixture_->form(); }
    DirListBox &dir() { return *form()->findChild<DirListBox *>("Dir1"); }
    DriveListBox &drive() { return *form()->findChild<DriveListBox *>("Drive1"); }

    // Key presses and QApplication::focusWidget() depend on an active window, so the wait comes
    // before any test step. As in doubleClick, a failure here ends open, not its caller.
    void open() { QVERIFY(QTest::qWaitForWindowActive(&fixture_->showModeless())); }

private slots:
    void init()
    {
        fixture_ = std::make_unique<FormFixture<Form2>>("home");
        home_ = fixture_->folder();
        usb_ = fixture_->environment().root() / "usb";
        // This folder is left out of the list created below, so the drive table names a mount
        // point that does not exist. That makes it the drive that is not ready.
        missing_ = fixture_->environment().root() / "no medium";
        for (const auto &folder :
             {home_ / "sub" / "deeper", home_ / ".wine" / "drive_c", usb_ / "photos"})
            std::filesystem::create_directories(folder);
        drives_ = std::make_unique<ControlledDrives>(
            platform::DriveTable{"/", usb_.string(), missing_.string()});
        Module1::SelectedFolder.clear();
    }

    void cleanup()
    {
        // The form goes first, while the controlled drive table its lists work with is still in
        // place.
        fixture_.reset();
        drives_.reset();
    }

    void isLaidOutAsDesigned()
    {
        open();
        QCOMPARE(form()->windowTitle(), QStringLiteral("フォルダの選択"));
        QCOMPARE(form()->size(), QSize(161, 232));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form()->minimumSize(), form()->maximumSize());
        const Qt::WindowFlags flags = form()->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form()->windowType(), Qt::Tool);

        QCOMPARE(dir().geometry(), QRect(8, 40, 145, 132));
        QCOMPARE(drive().geometry(), QRect(8, 8, 145, 20));
        auto *cancel = form()->findChild<QPushButton *>("Command1");
        auto *ok = form()->findChild<QPushButton *>("Command2");
        QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
        QCOMPARE(cancel->geometry(), QRect(80, 184, 73, 33));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(8, 184, 65, 33));

        QCOMPARE(QApplication::focusWidget(), &dir());
        // Starts from Dir1 and sends each Tab to whichever widget has the focus, so the loop
        // proves the order Dir1, Drive1, Command1, Command2 and not just that each can be reached.
        for (QWidget *next : {static_cast<QWidget *>(&drive()), static_cast<QWidget *>(cancel),
                              static_cast<QWidget *>(ok)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void loadCentresTheWindow()
    {
        open();
        // At load the desktop has not framed the window yet: its outer size is the
        // designed inner one.
        const float top = windowing::ScreenHeight() / 2 - 3480.0f / 2;
        // Positions are in twips, 15 to a pixel: 2415 / 15 = 161 and 3480 / 15 = 232, the size
        // checked in isLaidOutAsDesigned. One pixel of difference is allowed for rounding.
        const float left = windowing::ScreenWidth() / 2 - 2415.0f / 2;
        QVERIFY(std::abs(form()->Top() - top) <= windowing::TwipsPerPixel);
        QVERIFY(std::abs(form()->Left() - left) <= windowing::TwipsPerPixel);
    }

    // The actions run after init(), so they may use the folders it makes; the
    // expected folder is written before them, with <folder> for home_.
    void okGivesTheOpenFolder_data()
    {
        QTest::addColumn<DirAction>("act");
        QTest::addColumn<std::string>("folder");

        QTest::newRow("straight after opening")
            << DirAction([](DirListBox &) {}) << std::string("<folder>");
        // A single click selects the row without opening it, so OK still gives the folder that was
        // open before.
        QTest::newRow("after a click on a subfolder") << DirAction([this](DirListBox &list) {
            QListWidgetItem *sub = entryFor(list, home_ / "sub");
            list.scrollToItem(sub);
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                              list.visualItemRect(sub).center());
        }) << std::string("<folder>");
        QTest::newRow("after a double click on a subfolder") << DirAction([this](DirListBox &list) {
            doubleClick(list, entryFor(list, home_ / "sub"));
        }) << std::string("<folder>/sub");
        QTest::newRow("inside a dot folder") << DirAction([this](DirListBox &list) {
            doubleClick(list, entryFor(list, home_ / ".wine"));
            doubleClick(list, entryFor(list, home_ / ".wine" / "drive_c"));
        }) << std::string("<folder>/.wine/drive_c");
        // Row 0 is the topmost ancestor of the open folder, so opening it leads to the root
        // whatever the temporary folder is called.
        QTest::newRow("at the root")
            << DirAction([](DirListBox &list) { doubleClick(list, list.item(0)); })
            << std::string("/");
    }

    void okGivesTheOpenFolder()
    {
        QFETCH(DirAction, act);
        QFETCH(std::string, folder);
        open();
        act(dir());
        clickButton(*form(), "Command2");
        QVERIFY(form()->isUnloaded());
        QCOMPARE(Module1::SelectedFolder, fixture_->withFolder(folder));
    }

    // The first round stores home_/sub. The two later rounds must neither clear that value nor
    // replace it with the folder the picker happens to show.
    void cancelAndTheCloseBoxKeepTheFolderOfAnEarlierOk()
    {
        open();
        doubleClick(dir(), entryFor(dir(), home_ / "sub"));
        clickButton(*form(), "Command2");

        open();
        clickButton(*form(), "Command1");
        QVERIFY(form()->isUnloaded());
        QCOMPARE(Module1::SelectedFolder, (home_ / "sub").string());

        open();
        form()->close();
        QVERIFY(form()->isUnloaded());
        QCOMPARE(Module1::SelectedFolder, (home_ / "sub").string());
    }

    void anotherReadyDriveOpensItsCurrentFolder()
    {
        AnsweredQuestions questions(windowing::AnswerOk);
        open();
        chooseDrive(drive(), usb_.string());
        QCOMPARE(dir().Path(), usb_.string());
        QVERIFY(questions.asked().isEmpty());
    }

    void aDriveNotReadyIsReportedOnceAndTheDriveListPutBack()
    {
        AnsweredQuestions questions(windowing::AnswerOk);
        open();
        // Moving into sub first makes the later path check meaningful: had the folder list been
        // left alone, it would still show sub and not home_.
        doubleClick(dir(), entryFor(dir(), home_ / "sub"));

        chooseDrive(drive(), missing_.string());

        QCOMPARE(questions.asked(), (QList<std::pair<QString, int>>{{NotReady, 16}}));
        QCOMPARE(drive().Drive(), std::string("/"));
        // Putting the drive back opened that drive's current folder once more.
        QCOMPARE(dir().Path(), home_.string());
        QVERIFY(!form()->isUnloaded());
        clickButton(*form(), "Command2");
        QCOMPARE(Module1::SelectedFolder, home_.string());
    }

    void aDrivePutBackThatFailsTooEndsAfterASecondMessage()
    {
        AnsweredQuestions questions(windowing::AnswerOk);
        open();
        // Walks up to the folder holding usb_ and down into photos by double clicks alone. The
        // drive list follows to usb_, which is therefore the drive to be put back.
        doubleClick(dir(), entryFor(dir(), usb_.parent_path()));
        doubleClick(dir(), entryFor(dir(), usb_));
        doubleClick(dir(), entryFor(dir(), usb_ / "photos"));
        // With its folder gone, usb_ is no longer ready either. Choosing missing_ gives the first
        // message and going back to usb_ the second; the exact list of two shows that the form
        // does not keep retrying.
        std::filesystem::remove_all(usb_);

        chooseDrive(drive(), missing_.string());

        QCOMPARE(questions.asked(),
                 (QList<std::pair<QString, int>>{{NotReady, 16}, {NotReady, 16}}));
        QCOMPARE(drive().Drive(), usb_.string());
        QCOMPARE(dir().Path(), (usb_ / "photos").string());
    }

    void enterAndEscapeNeitherConfirmNorCancel()
    {
        // No step in this test could pick this value, so finding it unchanged shows that the keys
        // neither confirmed nor cleared anything.
        Module1::SelectedFolder = "/earlier";
        open();
        for (QWidget *list : {static_cast<QWidget *>(&dir()), static_cast<QWidget *>(&drive())}) {
            list->setFocus();
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(list, key);
        }
        QVERIFY(!form()->isUnloaded());
        QVERIFY(form()->isVisible());
        QCOMPARE(Module1::SelectedFolder, std::string("/earlier"));
    }

    void showsModallyUntilUnloaded()
    {
        // The step has to be set up before Show, since a modal Show returns only after the form is
        // unloaded and nothing after it could press the button. Checking ran() rules out a Show
        // that returned without waiting.
        testing_support::ModalStep<Form2> ok(
            [](Form2 &picker) { clickButton(picker, "Command2"); });
        (new Form2)->Show(ShowMode::Modal);
        QVERIFY(ok.ran());
        QCOMPARE(Module1::SelectedFolder, home_.string());
    }
};

SORVANE_WINDOWING_TEST_MAIN(Form2Test)
#include "Form2Test.moc"

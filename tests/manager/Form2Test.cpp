#include "manager/Form2.h"
#include "manager/Module1.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/DirListBox.h"
#include "platform/windowing/DriveListBox.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"
#include "tests/drives/ControlledDrives.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/WindowingSeams.h"
#include "tests/support/TempEnvironment.h"

#include <QPointer>
#include <filesystem>
#include <memory>

using testing_support::AnsweredQuestions;
using testing_support::clickButton;
using testing_support::ControlledDrives;
using testing_support::CurrentFolder;
using testing_support::TempEnvironment;
using windowing::DirListBox;
using windowing::DriveListBox;
using windowing::ShowMode;

namespace {

const QString NotReady = QStringLiteral("指定したドライブの準備ができていません。");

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
    QVERIFY(entry);
    list.scrollToItem(entry);
    const QPoint centre = list.visualItemRect(entry).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
}

void chooseDrive(DriveListBox &drives, const std::string &mountPoint)
{
    drives.setCurrentIndex(drives.findText(QString::fromStdString(mountPoint)));
}

} // namespace

class Form2Test : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempEnvironment> environment_;
    std::filesystem::path home_;
    std::filesystem::path usb_;
    std::filesystem::path missing_;
    std::unique_ptr<ControlledDrives> drives_;
    std::unique_ptr<CurrentFolder> current_;
    QPointer<Form2> form_;

    DirListBox &dir() { return *form_->findChild<DirListBox *>("Dir1"); }
    DriveListBox &drive() { return *form_->findChild<DriveListBox *>("Drive1"); }

    void open()
    {
        form_ = new Form2;
        form_->Show(ShowMode::Modeless);
        QVERIFY(QTest::qWaitForWindowActive(form_));
    }

private slots:
    void init()
    {
        environment_ = std::make_unique<TempEnvironment>();
        home_ = environment_->root() / "home";
        usb_ = environment_->root() / "usb";
        missing_ = environment_->root() / "no medium";
        for (const auto &folder : {home_ / "sub" / "deeper", usb_ / "photos"})
            std::filesystem::create_directories(folder);
        drives_ = std::make_unique<ControlledDrives>(
            platform::DriveTable{"/", usb_.string(), missing_.string()});
        current_ = std::make_unique<CurrentFolder>(home_);
        Module1::SelectedFolder.clear();
    }

    void cleanup()
    {
        delete form_.data();
        current_.reset();
        drives_.reset();
        environment_.reset();
    }

    void isLaidOutAsDesigned()
    {
        open();
        QCOMPARE(form_->windowTitle(), QStringLiteral("フォルダの選択"));
        QCOMPARE(form_->size(), QSize(161, 232));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form_->windowType(), Qt::Tool);

        QCOMPARE(dir().geometry(), QRect(8, 40, 145, 132));
        QCOMPARE(drive().geometry(), QRect(8, 8, 145, 20));
        auto *cancel = form_->findChild<QPushButton *>("Command1");
        auto *ok = form_->findChild<QPushButton *>("Command2");
        QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
        QCOMPARE(cancel->geometry(), QRect(80, 184, 73, 33));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(8, 184, 65, 33));

        QCOMPARE(QApplication::focusWidget(), &dir());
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
        const float left = windowing::ScreenWidth() / 2 - 2415.0f / 2;
        QVERIFY(std::abs(form_->Top() - top) <= windowing::TwipsPerPixel);
        QVERIFY(std::abs(form_->Left() - left) <= windowing::TwipsPerPixel);
    }

    void okGivesTheOpenFolder()
    {
        struct Case
        {
            const char *name;
            std::function<void(DirListBox &)> act;
            std::string folder;
        };
        const Case cases[] = {
            {"straight after opening", [](DirListBox &) {}, home_.string()},
            {"after a click on a subfolder",
             [this](DirListBox &list) {
                 QListWidgetItem *sub = entryFor(list, home_ / "sub");
                 list.scrollToItem(sub);
                 QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                   list.visualItemRect(sub).center());
             },
             home_.string()},
            {"after a double click on a subfolder",
             [this](DirListBox &list) { doubleClick(list, entryFor(list, home_ / "sub")); },
             (home_ / "sub").string()},
            {"at the root", [](DirListBox &list) { doubleClick(list, list.item(0)); }, "/"},
        };
        for (const Case &c : cases) {
            open();
            c.act(dir());
            clickButton(*form_, "Command2");
            QVERIFY2(form_->isUnloaded(), c.name);
            QVERIFY2(Module1::SelectedFolder == c.folder, c.name);
        }
    }

    void cancelAndTheCloseBoxKeepTheFolderOfAnEarlierOk()
    {
        open();
        doubleClick(dir(), entryFor(dir(), home_ / "sub"));
        clickButton(*form_, "Command2");

        open();
        clickButton(*form_, "Command1");
        QVERIFY(form_->isUnloaded());
        QCOMPARE(Module1::SelectedFolder, (home_ / "sub").string());

        open();
        form_->close();
        QVERIFY(form_->isUnloaded());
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
        doubleClick(dir(), entryFor(dir(), home_ / "sub"));

        chooseDrive(drive(), missing_.string());

        QCOMPARE(questions.asked(), (QList<std::pair<QString, int>>{{NotReady, 16}}));
        QCOMPARE(drive().Drive(), std::string("/"));
        // Putting the drive back opened that drive's current folder once more.
        QCOMPARE(dir().Path(), home_.string());
        QVERIFY(!form_->isUnloaded());
        clickButton(*form_, "Command2");
        QCOMPARE(Module1::SelectedFolder, home_.string());
    }

    void aDrivePutBackThatFailsTooEndsAfterASecondMessage()
    {
        AnsweredQuestions questions(windowing::AnswerOk);
        open();
        doubleClick(dir(), entryFor(dir(), usb_.parent_path()));
        doubleClick(dir(), entryFor(dir(), usb_));
        doubleClick(dir(), entryFor(dir(), usb_ / "photos"));
        std::filesystem::remove_all(usb_);

        chooseDrive(drive(), missing_.string());

        QCOMPARE(questions.asked(),
                 (QList<std::pair<QString, int>>{{NotReady, 16}, {NotReady, 16}}));
        QCOMPARE(drive().Drive(), usb_.string());
        QCOMPARE(dir().Path(), (usb_ / "photos").string());
    }

    void enterAndEscapeNeitherConfirmNorCancel()
    {
        Module1::SelectedFolder = "/earlier";
        open();
        for (QWidget *list : {static_cast<QWidget *>(&dir()), static_cast<QWidget *>(&drive())}) {
            list->setFocus();
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(list, key);
        }
        QVERIFY(!form_->isUnloaded());
        QVERIFY(form_->isVisible());
        QCOMPARE(Module1::SelectedFolder, std::string("/earlier"));
    }

    void showsModallyUntilUnloaded()
    {
        testing_support::ModalStep<Form2> ok(
            [](Form2 &picker) { clickButton(picker, "Command2"); });
        (new Form2)->Show(ShowMode::Modal);
        QVERIFY(ok.ran());
        QCOMPARE(Module1::SelectedFolder, home_.string());
    }
};

SORVANE_WINDOWING_TEST_MAIN(Form2Test)
#include "Form2Test.moc"

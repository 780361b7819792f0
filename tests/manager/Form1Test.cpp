#include "manager/Form1.h"
#include "manager/Form2.h"
#include "manager/Module1.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"
#include "store/Module1.h"
#include "tests/drives/ControlledDrives.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/WindowingSeams.h"
#include "tests/support/TempEnvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <filesystem>
#include <memory>

using testing_support::AnsweredQuestions;
using testing_support::clickButton;
using testing_support::CurrentFolder;
using testing_support::ModalStep;
using testing_support::TempEnvironment;
using windowing::ShowMode;

namespace {

const QStringList Letters = {"B", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                             "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

// What a started command saw of the slot store when it was started.
struct Start
{
    std::string line;
    std::string drive;
    std::string folder;
    bool operator==(const Start &) const = default;
};

// Records every start with the values of slot `slot` at that moment.
class StartsWithStore
{
public:
    explicit StartsWithStore(std::int16_t slot)
        : previous_(platform::setProgramStarter(
              [this, slot](std::string_view line, platform::WindowStyle) {
                  const std::string key = Module1::SlotKey(slot);
                  starts_.push_back({std::string(line),
                                     Module1::GetIniValue(Module1::DriveSection, key),
                                     Module1::GetIniValue(Module1::FolderSection, key)});
              }))
    {}
    ~StartsWithStore() { platform::setProgramStarter(previous_); }
    StartsWithStore(const StartsWithStore &) = delete;
    StartsWithStore &operator=(const StartsWithStore &) = delete;

    const std::vector<Start> &starts() const { return starts_; }

private:
    std::vector<Start> starts_;
    platform::ProgramStarter previous_;
};

} // namespace

class Form1Test : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempEnvironment> environment_;
    std::filesystem::path folder_;
    std::unique_ptr<CurrentFolder> current_;
    QPointer<Form1> form_;

    QLabel &label2() { return *form_->findChild<QLabel *>("Label2"); }
    QComboBox &combo1() { return *form_->findChild<QComboBox *>("Combo1"); }

    void open()
    {
        form_ = new Form1;
        form_->Show(ShowMode::Modeless);
        QVERIFY(QTest::qWaitForWindowActive(form_));
    }

    // Browses and leaves the picker with OK (on the process's current folder) or Cancel.
    void browse(const char *pickerButton)
    {
        ModalStep<Form2> pick([pickerButton](Form2 &picker) { clickButton(picker, pickerButton); });
        clickButton(*form_, "Command1");
        QVERIFY(pick.ran());
    }

    void typeLetter(const QString &letter)
    {
        combo1().lineEdit()->clear();
        QTest::keyClicks(combo1().lineEdit(), letter);
    }

private slots:
    void init()
    {
        environment_ = std::make_unique<TempEnvironment>();
        folder_ = environment_->root() / "my data";
        std::filesystem::create_directories(folder_);
        current_ = std::make_unique<CurrentFolder>(folder_);
        Module1::SelectedFolder.clear();
        Module1::SelectedSlot = 3;
    }

    void cleanup()
    {
        delete form_.data();
        current_.reset();
        environment_.reset();
    }

    void isLaidOutAsDesigned()
    {
        open();
        QCOMPARE(form_->windowTitle(), QStringLiteral("仮想ドライブの作成 - Sorvane"));
        QCOMPARE(form_->size(), QSize(389, 174));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QCOMPARE(form_->windowType(), Qt::Window);
        QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!form_->windowIcon().isNull());

        struct Control
        {
            const char *name;
            QString text;
            QRect rect;
        };
        const Control controls[] = {
            {"Label1", QStringLiteral("仮想HDD化するフォルダ"), QRect(32, 24, 201, 17)},
            {"Command1", QStringLiteral("参照(&F)"), QRect(264, 16, 97, 33)},
            {"Label2", QString(), QRect(32, 56, 313, 17)},
            {"Label3", QStringLiteral("作り出す仮想HDDの文字(&L)"), QRect(32, 88, 193, 17)},
            {"Combo1", QStringLiteral("Z"), QRect(272, 88, 81, 20)},
            {"Command2", QStringLiteral("作成！(&M)"), QRect(88, 128, 89, 33)},
            {"Command3", QStringLiteral("ｷｬﾝｾﾙ(&C)"), QRect(224, 128, 81, 33)},
        };
        for (const Control &c : controls) {
            QWidget *control = form_->findChild<QWidget *>(c.name);
            QVERIFY2(control, c.name);
            QCOMPARE(control->geometry(), c.rect);
            const QString text = control->property("text").isValid()
                                     ? control->property("text").toString()
                                     : control->property("currentText").toString();
            QCOMPARE(text, c.text);
        }

        QStringList items;
        for (int i = 0; i < combo1().count(); ++i)
            items << combo1().itemText(i);
        QCOMPARE(items, Letters);
        QVERIFY(combo1().isEditable());
        QCOMPARE(QApplication::focusWidget(), form_->findChild<QWidget *>("Command1"));
        QCOMPARE(form_->findChild<QLabel *>("Label3")->buddy(), &combo1());
    }

    void opensCentredAndFresh()
    {
        Module1::SelectedFolder = folder_.string();
        open();
        // Centred before the desktop framed it: on the designed inner size.
        QVERIFY(std::abs(form_->Top() - (windowing::ScreenHeight() / 2 - 2610.0f / 2)) <=
                windowing::TwipsPerPixel);
        QVERIFY(std::abs(form_->Left() - (windowing::ScreenWidth() / 2 - 5835.0f / 2)) <=
                windowing::TwipsPerPixel);
        QCOMPARE(label2().text(), QString());
        QCOMPARE(combo1().currentText(), QStringLiteral("Z"));
    }

    void browseShowsTheFolderOfTheLastOkHoweverThePickerCloses()
    {
        open();
        browse("Command1");
        QCOMPARE(label2().text(), QString());

        browse("Command2");
        QCOMPARE(label2().text(), QString::fromStdString(folder_.string()));
        clickButton(*form_, "Command3");

        // A later opening, elsewhere, left with Cancel: the earlier OK still holds.
        CurrentFolder elsewhere(environment_->root());
        open();
        browse("Command1");
        QCOMPARE(label2().text(), QString::fromStdString(folder_.string()));
    }

    void createDoesNothingWithoutAFolder()
    {
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        clickButton(*form_, "Command2");
        QVERIFY(questions.asked().isEmpty());
        QVERIFY(starts.starts().empty());
        QVERIFY(!form_->isUnloaded());
        QCOMPARE(environment_->readStore(), std::string());
    }

    void noKeepsTheDialogAndItsEntries()
    {
        AnsweredQuestions questions(windowing::AnswerNo);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        typeLetter("Y");
        clickButton(*form_, "Command2");

        const QString folder = QString::fromStdString(folder_.string());
        QCOMPARE(questions.asked(),
                 (QList<std::pair<QString, int>>{
                     {folder + QStringLiteral(
                                   " を仮想 HDDドライブ (Y:) に設定します。\r\nよろしいですか？"),
                      36}}));
        QVERIFY(starts.starts().empty());
        QVERIFY(!form_->isUnloaded());
        QCOMPARE(label2().text(), folder);
        QCOMPARE(combo1().currentText(), QStringLiteral("Y"));
        QCOMPARE(environment_->readStore(), std::string());
    }

    void yesStartsTheCommandThenWritesTheLetterAndTheFolder()
    {
        const std::string quoted = "\"" + folder_.string() + "\"";
        struct Case
        {
            const char *name;
            QString letter;
            bool folderGone;
            std::string line;
        };
        const Case cases[] = {
            {"a letter picked", "Z", false, "command.com /c SUBST Z: " + quoted},
            {"an empty letter", "", false, "command.com /c SUBST : " + quoted},
            {"lower case kept", "q", false, "command.com /c SUBST q: " + quoted},
            {"several characters kept", "ab", false, "command.com /c SUBST ab: " + quoted},
            {"a folder gone since chosen", "Z", true, "command.com /c SUBST Z: "},
        };
        for (const Case &c : cases) {
            environment_->writeStore("[Drive]\n1=Z\n[Folder]\n1=/elsewhere\n");
            std::filesystem::create_directories(folder_);
            AnsweredQuestions questions(windowing::AnswerYes);
            StartsWithStore starts(3);
            open();
            browse("Command2");
            typeLetter(c.letter);
            QTest::keyClick(combo1().lineEdit(), Qt::Key_Return);
            if (c.folderGone)
                std::filesystem::remove(folder_);
            clickButton(*form_, "Command2");

            QVERIFY2(questions.asked().size() == 1, c.name);
            QVERIFY2(questions.asked().front().first.contains(" (" + c.letter + ":) "), c.name);
            // Started before either value was written.
            QVERIFY2(starts.starts() == (std::vector<Start>{{c.line, "", ""}}), c.name);
            QVERIFY2(Module1::GetIniValue("Drive", "3") == c.letter.toStdString(), c.name);
            QVERIFY2(Module1::GetIniValue("Folder", "3") == folder_.string(), c.name);
            // Another slot with the same letter is neither checked nor changed.
            QVERIFY2(Module1::GetIniValue("Drive", "1") == "Z", c.name);
            QVERIFY2(form_->isUnloaded(), c.name);
        }
    }

    void cancelAndTheCloseBoxStoreNothing()
    {
        StartsWithStore starts(3);
        for (bool closeBox : {false, true}) {
            open();
            browse("Command2");
            if (closeBox)
                form_->close();
            else
                clickButton(*form_, "Command3");
            QVERIFY(form_->isUnloaded());
        }
        QVERIFY(starts.starts().empty());
        QCOMPARE(environment_->readStore(), std::string());
    }

    void enterAndEscapeNeitherCreateNorCancel()
    {
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        combo1().lineEdit()->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(combo1().lineEdit(), key);
        QVERIFY(questions.asked().isEmpty());
        QVERIFY(!form_->isUnloaded());
        QCOMPARE(combo1().count(), Letters.size());
    }
};

SORVANE_WINDOWING_TEST_MAIN(Form1Test)
#include "Form1Test.moc"

/*
 * Drives the dialog that maps a folder to a drive letter, together with the picker it opens, and
 * checks what reaches the user, the started command and the slot store. Each test or row gets a
 * new fixture from init(), which also resets the selection kept in Module1, since that outlives
 * the form. The usual path is open(), browse(), perhaps typeLetter(), then a click on Command2.
 * That click asks a question, starts the command and writes the slot, in this order. Starts and
 * questions are recorded instead of carried out.
 */
#include "manager/Form1.h"
#include "manager/Form2.h"
#include "manager/Module1.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"
#include "store/Module1.h"
#include "tests/manager/FormFixture.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/StdStringPrinters.h"
#include "tests/platform/windowing/WindowingSeams.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <memory>

using testing_support::AnsweredQuestions;
using testing_support::clickButton;
using testing_support::CurrentFolder;
using testing_support::FormFixture;
using testing_support::ModalStep;

namespace {

// The 24 letters offered, in this order: A and C are left out.
const QStringList Letters = {"B", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                             "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

// What a started command saw of the slot store when it was started.
struct Start
{
    std::string line;
    std::string drive;
    std::string folder;
    // Lets a whole list of starts be compared at once.
    bool operator==(const Start &) const = default;
};

QDebug operator<<(QDebug debug, const Start &start)
{
    // Restores the stream's settings on return, so nospace() does not carry over to the caller's
    // output.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Start{" << QString::fromStdString(start.line) << ", "
                    << QString::fromStdString(start.drive) << ", "
                    << QString::fromStdString(start.folder) << "}";
    return debug;
}

// Records every start with the values of slot `slot` at that moment.
class StartsWithStore
{
public:
    // Reads the store inside the start itself, which makes the order visible: a value written
    // before the command started would appear in the record. `slot` has to be the slot the form
    // writes, 3 in these tests.
    explicit StartsWithStore(std::int16_t slot)
        : previous_(platform::setProgramStarter(
              [this, slot](std::string_view line, platform::WindowStyle) {
                  const std::string key = Module1::SlotKey(slot);
                  starts_.push_back({std::string(line),
                                     Module1::GetIniValue(Module1::DriveSection, key),
                                     Module1::GetIniValue(Module1::FolderSection, key)});
              }))
    {}
    // Puts the previous starter back; the installed lambda points at this object and must not
    // outlive it.
    ~StartsWithStore() { platform::setProgramStarter(previous_); }
    StartsWithStore(const StartsWithStore &) = delete;
    StartsWithStore &operator=(const StartsWithStore &) = delete;

    const std::vector<Start> &starts() const { return starts_; }

private:
    // Declared before previous_, whose initializer installs the lambda that fills this list.
    std::vector<Start> starts_;
    platform::ProgramStarter previous_;
};

} // namespace

class Form1Test : public QObject
{
    Q_OBJECT

private:
    // Owns the form under test; the pointers and references handed out below are good only until
    // cleanup() resets it.
    std::unique_ptr<FormFixture<Form1>> fixture_;

    Form1 *form() const { return fixture_->form(); }
    QLabel &label2() { return *form()->findChild<QLabel *>("Label2"); }
    QComboBox &combo1() { return *form()->findChild<QComboBox *>("Combo1"); }

    // The QVERIFY returns from this helper alone. The calling test goes on, though it is already
    // marked as failed.
    void open() { QVERIFY(QTest::qWaitForWindowActive(&fixture_->showModeless())); }

    // Browses and leaves the picker with OK (on the process's current folder) or Cancel.
    void browse(const char *pickerButton)
    {
        // Has to exist before the click, which does not return until the picker closes; the step
        // presses the picker's button meanwhile.
        ModalStep<Form2> pick([pickerButton](Form2 &picker) { clickButton(picker, pickerButton); });
        clickButton(*form(), "Command1");
        // Shows that a picker really opened; without this a click that did nothing would pass
        // unnoticed.
        QVERIFY(pick.ran());
    }

    void typeLetter(const QString &letter)
    {
        // The box opens with "Z" in it, so the typed text would otherwise be added to that. An
        // empty `letter` leaves the field empty.
        combo1().lineEdit()->clear();
        QTest::keyClicks(combo1().lineEdit(), letter);
    }

private slots:
    void init()
    {
        // The folder name has a blank in it, which is why the expected command lines put the
        // folder in quotes.
        fixture_ = std::make_unique<FormFixture<Form1>>("my data");
        // These are shared by the whole process, so a folder chosen in one test would otherwise
        // still be selected in the next.
        Module1::SelectedFolder.clear();
        Module1::SelectedSlot = 3;
    }

    void cleanup() { fixture_.reset(); }

    void isLaidOutAsDesigned()
    {
        open();
        QCOMPARE(form()->windowTitle(), QStringLiteral("仮想ドライブの作成 - Sorvane"));
        QCOMPARE(form()->size(), QSize(389, 174));
        // Equal limits mean that the window cannot be resized.
        QCOMPARE(form()->minimumSize(), form()->maximumSize());
        QCOMPARE(form()->windowType(), Qt::Window);
        QVERIFY(!form()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!form()->windowIcon().isNull());

        QStringList items;
        for (int i = 0; i < combo1().count(); ++i)
            items << combo1().itemText(i);
        QCOMPARE(items, Letters);
        QVERIFY(combo1().isEditable());
        QCOMPARE(QApplication::focusWidget(), form()->findChild<QWidget *>("Command1"));
        // As the label's buddy, the box receives the focus when the label's shortcut, Alt+L, is
        // pressed.
        QCOMPARE(form()->findChild<QLabel *>("Label3")->buddy(), &combo1());
    }

    // Each row is named after its control.
    void eachControlIsPlacedAndLabelledAsDesigned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");

        QTest::newRow("Label1") << QStringLiteral("仮想HDD化するフォルダ")
                                << QRect(32, 24, 201, 17);
        QTest::newRow("Command1") << QStringLiteral("参照(&F)") << QRect(264, 16, 97, 33);
        QTest::newRow("Label2") << QString() << QRect(32, 56, 313, 17);
        QTest::newRow("Label3") << QStringLiteral("作り出す仮想HDDの文字(&L)")
                                << QRect(32, 88, 193, 17);
        QTest::newRow("Combo1") << QStringLiteral("Z") << QRect(272, 88, 81, 20);
        QTest::newRow("Command2") << QStringLiteral("作成！(&M)") << QRect(88, 128, 89, 33);
        QTest::newRow("Command3") << QStringLiteral("ｷｬﾝｾﾙ(&C)") << QRect(224, 128, 81, 33);
    }

    void eachControlIsPlacedAndLabelledAsDesigned()
    {
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        open();
        // The row's name doubles as the object name, so renaming a row breaks the lookup.
        QWidget *control = form()->findChild<QWidget *>(QTest::currentDataTag());
        QVERIFY(control);
        QCOMPARE(control->geometry(), rect);
        // Labels and buttons have a "text" property; the combo box has none and is read through
        // "currentText".
        const QString shown = control->property("text").isValid()
                                  ? control->property("text").toString()
                                  : control->property("currentText").toString();
        QCOMPARE(shown, text);
    }

    void opensCentredAndFresh()
    {
        // Set before opening, to show that the label starts empty even when a folder is already
        // selected.
        Module1::SelectedFolder = fixture_->folder().string();
        open();
        // Centred before the desktop framed it: on the designed inner size.
        QVERIFY(std::abs(form()->Top() - (windowing::ScreenHeight() / 2 - 2610.0f / 2)) <=
                windowing::TwipsPerPixel);
        // 5835 twips are 389 pixels at 15 twips each, the designed width. One pixel of rounding is
        // allowed.
        QVERIFY(std::abs(form()->Left() - (windowing::ScreenWidth() / 2 - 5835.0f / 2)) <=
                windowing::TwipsPerPixel);
        QCOMPARE(label2().text(), QString());
        QCOMPARE(combo1().currentText(), QStringLiteral("Z"));
    }

    void browseShowsTheFolderOfTheLastOkHoweverThePickerCloses()
    {
        open();
        // In the picker Command1 is Cancel and Command2 is OK. Nothing has been chosen yet, so the
        // label stays empty.
        browse("Command1");
        QCOMPARE(label2().text(), QString());

        browse("Command2");
        QCOMPARE(label2().text(), QString::fromStdString(fixture_->folder().string()));
        clickButton(*form(), "Command3");

        // A later opening, elsewhere, left with Cancel: the earlier OK still holds.
        CurrentFolder elsewhere(fixture_->environment().root());
        open();
        browse("Command1");
        QCOMPARE(label2().text(), QString::fromStdString(fixture_->folder().string()));
    }

    void createDoesNothingWithoutAFolder()
    {
        // The answer is Yes so that a question asked by mistake would lead on to a start and a
        // store entry, and be noticed.
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        clickButton(*form(), "Command2");
        QVERIFY(questions.asked().isEmpty());
        QVERIFY(starts.starts().empty());
        QVERIFY(!form()->isUnloaded());
        QCOMPARE(fixture_->environment().readStore(), std::string());
    }

    void noKeepsTheDialogAndItsEntries()
    {
        AnsweredQuestions questions(windowing::AnswerNo);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        // Differs from the preset "Z", so the check at the end can tell a kept entry from a reset
        // one.
        typeLetter("Y");
        clickButton(*form(), "Command2");

        const QString folder = QString::fromStdString(fixture_->folder().string());
        // The question carries the folder and the typed letter; the whole text and its flags are
        // compared.
        QCOMPARE(questions.asked(),
                 (QList<std::pair<QString, int>>{
                     {folder + QStringLiteral(
                                   " を仮想 HDDドライブ (Y:) に設定します。\r\nよろしいですか？"),
                      36}}));
        QVERIFY(starts.starts().empty());
        QVERIFY(!form()->isUnloaded());
        QCOMPARE(label2().text(), folder);
        QCOMPARE(combo1().currentText(), QStringLiteral("Y"));
        QCOMPARE(fixture_->environment().readStore(), std::string());
    }

    void yesStartsTheCommandThenWritesTheLetterAndTheFolder_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("folderGone");
        // "<folder>" in these lines is filled in by withFolder() with the fixture's real path.
        QTest::addColumn<std::string>("line");

        QTest::newRow("a letter picked")
            << QStringLiteral("Z") << false << std::string("command.com /c SUBST Z: \"<folder>\"");
        // The letter is passed on as typed, without a check: an empty one leaves a bare colon, and
        // neither case nor length is corrected.
        QTest::newRow("an empty letter")
            << QString() << false << std::string("command.com /c SUBST : \"<folder>\"");
        QTest::newRow("lower case kept")
            << QStringLiteral("q") << false << std::string("command.com /c SUBST q: \"<folder>\"");
        QTest::newRow("several characters kept")
            << QStringLiteral("ab") << false
            << std::string("command.com /c SUBST ab: \"<folder>\"");
        // With the folder gone, the line ends after "Z: " and names no folder, yet the slot still
        // stores the chosen path.
        QTest::newRow("a folder gone since chosen")
            << QStringLiteral("Z") << true << std::string("command.com /c SUBST Z: ");
    }

    void yesStartsTheCommandThenWritesTheLetterAndTheFolder()
    {
        QFETCH(QString, letter);
        QFETCH(bool, folderGone);
        QFETCH(std::string, line);
        // Slot 1 already uses Z, so the rows that pick Z also cover a letter taken by another
        // slot. Slot 3 has no values yet, hence the two empty strings in the recorded start.
        fixture_->environment().writeStore("[Drive]\n1=Z\n[Folder]\n1=/elsewhere\n");
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        typeLetter(letter);
        // Finishes the typed entry without creating anything; the recorded single question below
        // confirms it.
        QTest::keyClick(combo1().lineEdit(), Qt::Key_Return);
        if (folderGone)
            std::filesystem::remove(fixture_->folder());
        clickButton(*form(), "Command2");

        QCOMPARE(questions.asked().size(), qsizetype(1));
        const QString question = questions.asked().front().first;
        QVERIFY2(question.contains(" (" + letter + ":) "), qPrintable(question));
        // Started before either value was written.
        QCOMPARE(starts.starts(), (std::vector<Start>{{fixture_->withFolder(line), "", ""}}));
        QCOMPARE(Module1::GetIniValue("Drive", "3"), letter.toStdString());
        QCOMPARE(Module1::GetIniValue("Folder", "3"), fixture_->folder().string());
        // Another slot with the same letter is neither checked nor changed.
        QCOMPARE(Module1::GetIniValue("Drive", "1"), std::string("Z"));
        QVERIFY(form()->isUnloaded());
    }

    void aFolderNamedWithBytesThatAreNoUtf8IsMappedAndStoredAsThoseBytes()
    {
        // The hyphen also ends the \xE9 escape, which would otherwise take in hex digits that
        // follow it.
        const std::filesystem::path folder = fixture_->environment().root() / "caf\xE9-\xFF\xFE";
        std::filesystem::create_directories(folder);
        const CurrentFolder inFolder(folder);
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        // The label shows decoded text, in which invalid bytes become replacement characters. The
        // path cannot be recovered from it, so the comparisons below use the raw bytes.
        QCOMPARE(label2().text(), QString::fromStdString(folder.string()));
        clickButton(*form(), "Command2");

        QCOMPARE(questions.asked().size(), 1);
        // Unlike the fixture's "my data", this path is expected without quotes.
        QCOMPARE(starts.starts(),
                 (std::vector<Start>{{"command.com /c SUBST Z: " + folder.string(), "", ""}}));
        QCOMPARE(Module1::GetIniValue("Drive", "3"), std::string("Z"));
        QCOMPARE(Module1::GetIniValue("Folder", "3"), folder.string());
        QVERIFY(form()->isUnloaded());
    }

    // Each row names a folder with a line break and how the label shows it.
    void aFolderNamedWithALineBreakIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LF") << QByteArray("line\nbreak") << QStringLiteral("line↵break");
        QTest::newRow("CR") << QByteArray("carriage\rreturn") << QStringLiteral("carriage↵return");
    }

    void aFolderNamedWithALineBreakIsRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        // Slot 3 is filled beforehand, so both an overwritten and an erased value would differ
        // from this text.
        const std::string before = "[Drive]\n3=Q\n[Folder]\n3=/old\n";
        fixture_->environment().writeStore(before);
        const std::filesystem::path root = fixture_->environment().root();
        const std::filesystem::path folder = root / name.toStdString();
        std::filesystem::create_directories(folder);
        const CurrentFolder inFolder(folder);
        // Yes would let the mapping go ahead, so only the refusal itself can keep the store and
        // the starts untouched.
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        clickButton(*form(), "Command2");

        // The label shows the break as a visible sign on one line, while the folder behind it
        // keeps the real character.
        QCOMPARE(label2().text(), QString::fromStdString(root.string() + "/") + shown);
        QCOMPARE(questions.asked(),
                 (QList<std::pair<QString, int>>{
                     {QStringLiteral("フォルダ名に改行が含まれています。\r\nこのフォルダは仮想 "
                                     "HDDドライブに設定できません。"),
                      16}}));
        QVERIFY(starts.starts().empty());
        QCOMPARE(fixture_->environment().readStore(), before);
        // The dialog stays open, so another folder can be chosen.
        QVERIFY(!form()->isUnloaded());
    }

    void cancelAndTheCloseBoxStoreNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Command3") << false;
        QTest::newRow("close box") << true;
    }

    void cancelAndTheCloseBoxStoreNothing()
    {
        QFETCH(bool, closeBox);
        StartsWithStore starts(3);
        open();
        // A folder is chosen first, so that there is something which could be stored by mistake.
        browse("Command2");
        if (closeBox)
            form()->close();
        else
            clickButton(*form(), "Command3");
        QVERIFY(form()->isUnloaded());
        QVERIFY(starts.starts().empty());
        QCOMPARE(fixture_->environment().readStore(), std::string());
    }

    void enterAndEscapeNeitherCreateNorCancel()
    {
        AnsweredQuestions questions(windowing::AnswerYes);
        StartsWithStore starts(3);
        open();
        browse("Command2");
        // The keys are tried in the field where a letter is typed, the likeliest place to press
        // Enter.
        combo1().lineEdit()->setFocus();
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them
        // separately.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(combo1().lineEdit(), key);
        QVERIFY(questions.asked().isEmpty());
        QVERIFY(!form()->isUnloaded());
        // An editable combo box can add its text to the list on Enter, so the count shows that no
        // item was added.
        QCOMPARE(combo1().count(), Letters.size());
    }
};

SORVANE_WINDOWING_TEST_MAIN(Form1Test)
#include "Form1Test.moc"

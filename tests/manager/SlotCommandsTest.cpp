/*
 * Clicks the main window's Command1 and Command2 on a selected slot and checks the questions
 * asked, the programs started, the store and the list rows. The message box answerer and the
 * program starter append to one event list, so the tests compare order as well as text. A start
 * also records the slot's stored values at that moment, which shows whether the store changed
 * before or after it. A modal dialog blocks the click that opens it, so its user is a ModalStep
 * made before the click. The last test puts the default starter back and looks for the link
 * itself.
 */
#include "manager/Form1.h"
#include "manager/Form2.h"
#include "manager/Form3.h"
#include "manager/Module1.h"
#include "platform/DrivesFolder.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/ListBox.h"
#include "store/Module1.h"
#include "tests/manager/FormFixture.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/StdStringPrinters.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/WaitFor.h"

#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <memory>

using testing_support::clickButton;
using testing_support::FormFixture;
using testing_support::ModalStep;
using windowing::AnswerNo;
using windowing::AnswerYes;

namespace {

using Texts = std::vector<std::string>;

// The text a set slot has in the list, which the change and delete questions quote too:
// row("/old", "Z") gives "/old →  Z:", with two spaces after the arrow.
QString row(const std::string &folder, const std::string &letter)
{
    return QString::fromStdString(folder) + QStringLiteral(" →  ") +
           QString::fromStdString(letter) + ":";
}

} // namespace

class SlotCommandsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture<Form3>> fixture_;
    // What the user was asked and what was started, in order; a start carries
    // the watched slot's values as the store held them at that moment.
    std::vector<std::string> events_;
    // Read anew at each question, so a test sets it before its click. It holds for every question
    // of that test: with Yes, both the change question and the dialog's own are confirmed.
    int answer_ = AnswerYes;
    std::int16_t watched_ = 0;

    Form3 *form() const { return fixture_->form(); }
    windowing::ListBox &list() { return *form()->findChild<windowing::ListBox *>("List1"); }

    void record(const std::string &event) { events_.push_back(event); }

    // Reads the store at the time of the call and keeps nothing. A slot set to Z and /old gives
    // "Drive=Z Folder=/old", a cleared or unset one "Drive= Folder=".
    std::string slotValues()
    {
        const std::string key = Module1::SlotKey(watched_);
        return "Drive=" + Module1::GetIniValue("Drive", key) +
               " Folder=" + Module1::GetIniValue("Folder", key);
    }

    // The store is written before the form is shown, so that the list's first filling already
    // finds these slots. Call it before select, which needs the form's list.
    void openManager(const std::string &store)
    {
        fixture_->environment().writeStore(store);
        fixture_->showModeless();
    }

    // Row numbers and slot numbers are the same, so one value both selects the row and names the
    // slot whose values each start records.
    void select(int row)
    {
        watched_ = static_cast<std::int16_t>(row);
        list().setCurrentRow(row);
    }

    // The create dialog's user: picks the current folder and `letter`, then
    // creates, or cancels when `letter` is empty.
    static std::function<void(Form1 &)> createDialog(const QString &letter)
    {
        // The letter is captured by value, because the returned function runs later, from the
        // dialog's event loop, when the argument may be gone.
        return [letter](Form1 &dialog) {
            if (letter.isEmpty()) {
                clickButton(dialog, "Command3");
                return;
            }
            // A second step inside the running one: the picker opens modally over the create
            // dialog, and the click on Command1 returns only after Command2 has closed the picker.
            ModalStep<Form2> pick([](Form2 &picker) { clickButton(picker, "Command2"); });
            clickButton(dialog, "Command1");
            auto *combo = dialog.findChild<QComboBox *>("Combo1");
            // Typing adds to whatever the field holds, so a letter already there has to go first.
            combo->lineEdit()->clear();
            QTest::keyClicks(combo->lineEdit(), letter);
            clickButton(dialog, "Command2");
        };
    }

    std::vector<std::string> storeSlot(std::int16_t slot)
    {
        const std::string key = Module1::SlotKey(slot);
        return {Module1::GetIniValue("Drive", key), Module1::GetIniValue("Folder", key)};
    }

private slots:
    void init()
    {
        fixture_ = std::make_unique<FormFixture<Form3>>("data");
        events_.clear();
        answer_ = AnswerYes;
        // The event is the prompt followed by the code the box was asked with, for example "ask
        // ... よろしいですか？ 36", so the expected texts check both.
        windowing::setMessageBoxAnswerer([this](const QString &prompt, int code) {
            record("ask " + prompt.toStdString() + " " + std::to_string(code));
            return answer_;
        });
        // The slot's values are read inside the starter, because only there does the store show
        // what it held when the program was started. The number in parentheses is the window
        // style.
        platform::setProgramStarter([this](std::string_view line, platform::WindowStyle style) {
            record("start " + std::string(line) + " (" + std::to_string(static_cast<int>(style)) +
                   ") " + slotValues());
        });
    }

    void cleanup()
    {
        fixture_.reset();
        windowing::setMessageBoxAnswerer({});
        platform::setProgramStarter({});
    }

    // Slot 0 is set on purpose: if a missing selection were taken for row 0, a question would be
    // recorded. The dialog step cancels a create dialog that opens against expectation, so the
    // test would fail and not hang.
    void noSelectedRowDoesNothing()
    {
        openManager("[Drive]\n0=Z\n[Folder]\n0=/a\n");
        ModalStep<Form1> dialog(createDialog(QString()));
        clickButton(*form(), "Command1");
        clickButton(*form(), "Command2");
        QVERIFY(!dialog.ran());
        QVERIFY(events_.empty());
    }

    // No change question comes first, since there is nothing to replace. In the confirmed row the
    // start carries empty values although the slot ends as Y, which shows that the program is
    // started before the store is written.
    void createOnAnUnsetSlot_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<Texts>("events");
        QTest::addColumn<Texts>("slot");

        QTest::newRow("confirmed")
            << QStringLiteral("Y")
            << Texts{"ask <folder> を仮想 HDDドライブ (Y:) に設定します。\r\nよろしいですか？ 36",
                     "start command.com /c SUBST Y: <folder> (0) Drive= Folder="}
            << Texts{"Y", "<folder>"};
        QTest::newRow("cancelled") << QString() << Texts{} << Texts{"", ""};
    }

    void createOnAnUnsetSlot()
    {
        QFETCH(QString, letter);
        QFETCH(Texts, events);
        QFETCH(Texts, slot);
        openManager("[Drive]\n0=Z\n[Folder]\n0=/a\n");
        select(2);
        ModalStep<Form1> dialog(createDialog(letter));
        clickButton(*form(), "Command1");

        QVERIFY(dialog.ran());
        QCOMPARE(Module1::SelectedSlot, std::int16_t(2));
        QCOMPARE(events_, fixture_->withFolder(events));
        QCOMPARE(storeSlot(2), fixture_->withFolder(slot));
        QCOMPARE(list().item(2)->text(),
                 letter.isEmpty() ? Form3::UnsetLabel(2)
                                  : row(fixture_->folder().string(), letter.toStdString()));
        // The selection is gone after a cancelled dialog as well as after a confirmed one, so a
        // further command needs a new select.
        QCOMPARE(list().ListIndex(), -1);
    }

    // On Yes the old letter's removal starts while the store still holds Z and /old; by the
    // dialog's own start the values are empty. Cancelling the dialog therefore does not bring the
    // old slot back: the row ends with two empty values.
    void changeOfASetSlot_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<Texts>("events");
        QTest::addColumn<Texts>("slot");

        const QString oldRow = row("/old", "Z");
        const std::string question =
            "ask " + oldRow.toStdString() + " を変更します。よろしいですか？ 36";
        const std::string removal = "start SUBST Z: /D (0) Drive=Z Folder=/old";
        QTest::newRow("answered No")
            << int(AnswerNo) << QString() << Texts{question} << Texts{"Z", "/old"};
        QTest::newRow("Yes, then confirmed")
            << int(AnswerYes) << QStringLiteral("X")
            << Texts{question, removal,
                     "ask <folder> を仮想 HDDドライブ (X:) に設定します。\r\nよろしいですか？ 36",
                     "start command.com /c SUBST X: <folder> (0) Drive= Folder="}
            << Texts{"X", "<folder>"};
        QTest::newRow("Yes, then cancelled")
            << int(AnswerYes) << QString() << Texts{question, removal} << Texts{"", ""};
    }

    void changeOfASetSlot()
    {
        QFETCH(int, answer);
        QFETCH(QString, letter);
        QFETCH(Texts, events);
        QFETCH(Texts, slot);
        answer_ = answer;
        openManager("[Drive]\n4=Z\n[Folder]\n4=/old\n");
        select(4);
        QString rowWhileOpen;
        // The row's text is taken from inside the dialog's event loop, before the dialog's user
        // acts, because by the time the click returns a confirmed dialog has already changed the
        // row again.
        ModalStep<Form1> dialog([this, &rowWhileOpen, &letter](Form1 &form) {
            rowWhileOpen = list().item(4)->text();
            createDialog(letter)(form);
        });
        clickButton(*form(), "Command1");

        QCOMPARE(dialog.ran(), answer == AnswerYes);
        QCOMPARE(events_, fixture_->withFolder(events));
        QCOMPARE(storeSlot(4), fixture_->withFolder(slot));
        if (answer == AnswerYes) {
            // The list was rebuilt once the slot was cleared, before the dialog.
            QCOMPARE(rowWhileOpen, Form3::UnsetLabel(4));
            QCOMPARE(list().ListIndex(), -1);
        } else {
            // Answering No leaves the list as it was, selection included.
            QCOMPARE(list().ListIndex(), 4);
        }
    }

    // A set slot is asked about first, and its removal starts while its values are still stored.
    // An unset slot gives no question and no start even with Yes as the answer, and its row stays
    // selected.
    void deleteOfASlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("answer");
        QTest::addColumn<Texts>("events");
        QTest::addColumn<Texts>("values");
        QTest::addColumn<int>("selection");

        const QString oldRow = row("/old", "Z");
        const std::string question =
            "ask " + oldRow.toStdString() + " を削除します。よろしいですか？ 36";
        QTest::newRow("set, Yes") << 1 << int(AnswerYes)
                                  << Texts{question, "start SUBST Z: /D (0) Drive=Z Folder=/old"}
                                  << Texts{"", ""} << -1;
        QTest::newRow("set, No") << 1 << int(AnswerNo) << Texts{question} << Texts{"Z", "/old"}
                                 << 1;
        QTest::newRow("unset") << 5 << int(AnswerYes) << Texts{} << Texts{"", ""} << 5;
    }

    void deleteOfASlot()
    {
        QFETCH(int, slot);
        QFETCH(int, answer);
        QFETCH(Texts, events);
        QFETCH(Texts, values);
        QFETCH(int, selection);
        answer_ = answer;
        openManager("[Drive]\n1=Z\n[Folder]\n1=/old\n");
        select(slot);
        clickButton(*form(), "Command2");

        QCOMPARE(events_, events);
        QCOMPARE(storeSlot(static_cast<std::int16_t>(slot)), values);
        QCOMPARE(list().ListIndex(), selection);
    }

    // What [Volumes] keeps of a slot goes with the slot; another slot's stays.
    void deleteEmptiesTheSlotsVolumeValuesToo()
    {
        const std::string volumes = "[Volumes]\nVolume1=UUID=a\nInside1=/old\n"
                                    "Volume2=UUID=b\nInside2=/other\n";
        openManager("[Drive]\n1=Z\n2=Y\n[Folder]\n1=/old\n2=/other\n" + volumes);
        select(1);
        clickButton(*form(), "Command2");
        // A deleted slot's keys stay in the file with empty values, so 1=Z becomes 1= and
        // Volume1=UUID=a becomes Volume1=. Comparing the whole file also shows that slot 2's lines
        // and the order are untouched.
        QCOMPARE(fixture_->environment().readStore(),
                 std::string("[Drive]\n1=\n2=Y\n[Folder]\n1=\n2=/other\n[Volumes]\nVolume1=\n"
                             "Inside1=\nVolume2=UUID=b\nInside2=/other\n"));
    }

    // The removal is started although slot 1 uses Z too. Only slot 0's values are emptied; slot 1
    // keeps its stored letter and its row. The start is the last event, after the question.
    void aLetterTwoSlotsShareIsRemovedForOneAndKeptForTheOther()
    {
        openManager("[Drive]\n0=Z\n1=Z\n[Folder]\n0=/a\n1=/b\n");
        select(0);
        clickButton(*form(), "Command2");
        QCOMPARE(events_.back(), std::string("start SUBST Z: /D (0) Drive=Z Folder=/a"));
        QCOMPARE(storeSlot(0), (std::vector<std::string>{"", ""}));
        QCOMPARE(storeSlot(1), (std::vector<std::string>{"Z", "/b"}));
        QCOMPARE(list().item(1)->text(), row("/b", "Z"));
    }

    void theLetterIsTheStoresAtTheMomentOfTheCommand_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<std::string>("question");

        const std::string setRow = row("/a", "Z").toStdString();
        QTest::newRow("change") << QByteArray("Command1")
                                << "ask " + setRow + " を変更します。よろしいですか？ 36";
        QTest::newRow("delete") << QByteArray("Command2")
                                << "ask " + setRow + " を削除します。よろしいですか？ 36";
    }

    // The question quotes the list's row, which still says Z, while the removal takes its letter
    // from the store. The letter is empty there by now, so the command reads "SUBST : /D", and the
    // folder is still /a. The dialog step matters only for the change command, where it cancels
    // the dialog that follows.
    void theLetterIsTheStoresAtTheMomentOfTheCommand()
    {
        QFETCH(QByteArray, command);
        QFETCH(std::string, question);
        openManager("[Drive]\n0=Z\n1=Y\n[Folder]\n0=/a\n1=/b\n");
        // Changed behind the list's back: slot 0 cleared, slot 1 given another letter.
        fixture_->environment().writeStore("[Drive]\n0=\n1=W\n[Folder]\n0=/a\n1=/b\n");
        ModalStep<Form1> dialog(createDialog(QString()));

        select(0);
        clickButton(*form(), command.constData());
        QCOMPARE(events_.at(0), question);
        QCOMPARE(events_.at(1), std::string("start SUBST : /D (0) Drive= Folder=/a"));
        QCOMPARE(storeSlot(0), (std::vector<std::string>{"", ""}));
    }

    // The same split for a letter that was replaced: the row still says Y, but W is removed. Event
    // 0 is the question, event 1 the start.
    void aLetterChangedBehindTheListIsTheOneRemoved()
    {
        openManager("[Drive]\n1=Y\n[Folder]\n1=/b\n");
        fixture_->environment().writeStore("[Drive]\n1=W\n[Folder]\n1=/b\n");
        select(1);
        clickButton(*form(), "Command2");
        QCOMPARE(events_.at(1), std::string("start SUBST W: /D (0) Drive=W Folder=/b"));
    }

    // Replaces the recorders that init set, so events_ stays empty and the outcome is read from
    // the drives folder. A started program may finish after the click has returned, which is why
    // both checks on the link wait.
    void theRealCommandsMakeAndRemoveTheLink()
    {
        windowing::setMessageBoxAnswerer([](const QString &, int) { return AnswerYes; });
        platform::setProgramStarter({});
        const std::filesystem::path link = platform::drivesFolder() / "Z:";
        openManager("");

        select(0);
        ModalStep<Form1> dialog(createDialog("Z"));
        clickButton(*form(), "Command1");
        QVERIFY(dialog.ran());
        QVERIFY(testing_support::waitFor([&] { return std::filesystem::is_symlink(link); }));
        QCOMPARE(std::filesystem::read_symlink(link), fixture_->folder());
        QCOMPARE(list().item(0)->text(), row(fixture_->folder().string(), "Z"));

        // Creating the drive dropped the selection, so the row has to be selected again before it
        // can be deleted.
        select(0);
        clickButton(*form(), "Command2");
        // symlink_status looks at the link itself and does not follow it, so a link whose target
        // is gone would still count as present.
        QVERIFY(testing_support::waitFor(
            [&] { return !std::filesystem::is_symlink(std::filesystem::symlink_status(link)); }));
        QCOMPARE(storeSlot(0), (std::vector<std::string>{"", ""}));
    }
};

SORVANE_WINDOWING_TEST_MAIN(SlotCommandsTest)
#include "SlotCommandsTest.moc"

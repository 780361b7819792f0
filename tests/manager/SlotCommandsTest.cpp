#include "manager/Form1.h"
#include "manager/Form2.h"
#include "manager/Form3.h"
#include "manager/Module1.h"
#include "platform/drives/DrivesFolder.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/ListBox.h"
#include "store/Module1.h"
#include "tests/drives/ControlledDrives.h"
#include "tests/manager/ModalSteps.h"
#include "tests/manager/WindowingSeams.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <filesystem>
#include <memory>

using testing_support::clickButton;
using testing_support::CurrentFolder;
using testing_support::ModalStep;
using testing_support::TempEnvironment;
using windowing::AnswerNo;
using windowing::AnswerYes;

namespace {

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
    std::unique_ptr<TempEnvironment> environment_;
    std::filesystem::path folder_;
    std::unique_ptr<CurrentFolder> current_;
    QPointer<Form3> form_;
    // What the user was asked and what was started, in order; a start carries
    // the watched slot's values as the store held them at that moment.
    std::vector<std::string> events_;
    int answer_ = AnswerYes;
    std::int16_t watched_ = 0;

    windowing::ListBox &list() { return *form_->findChild<windowing::ListBox *>("List1"); }

    void record(const std::string &event) { events_.push_back(event); }

    std::string slotValues()
    {
        const std::string key = Module1::SlotKey(watched_);
        return "Drive=" + Module1::GetIniValue("Drive", key) +
               " Folder=" + Module1::GetIniValue("Folder", key);
    }

    void openManager(const std::string &store)
    {
        environment_->writeStore(store);
        form_ = new Form3;
        form_->Show(windowing::ShowMode::Modeless);
    }

    void select(int row)
    {
        watched_ = static_cast<std::int16_t>(row);
        list().setCurrentRow(row);
    }

    // The create dialog's user: picks the current folder and `letter`, then
    // creates, or cancels when `letter` is null.
    static std::function<void(Form1 &)> createDialog(const char *letter)
    {
        return [letter](Form1 &dialog) {
            if (!letter) {
                clickButton(dialog, "Command3");
                return;
            }
            ModalStep<Form2> pick([](Form2 &picker) { clickButton(picker, "Command2"); });
            clickButton(dialog, "Command1");
            auto *combo = dialog.findChild<QComboBox *>("Combo1");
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
        environment_ = std::make_unique<TempEnvironment>();
        folder_ = environment_->root() / "data";
        std::filesystem::create_directories(folder_);
        current_ = std::make_unique<CurrentFolder>(folder_);
        events_.clear();
        answer_ = AnswerYes;
        windowing::setMessageBoxAnswerer([this](const QString &prompt, int code) {
            record("ask " + prompt.toStdString() + " " + std::to_string(code));
            return answer_;
        });
        platform::setProgramStarter([this](std::string_view line, platform::WindowStyle style) {
            record("start " + std::string(line) + " (" + std::to_string(static_cast<int>(style)) +
                   ") " + slotValues());
        });
    }

    void cleanup()
    {
        delete form_.data();
        windowing::setMessageBoxAnswerer({});
        platform::setProgramStarter({});
        current_.reset();
        environment_.reset();
    }

    void noSelectedRowDoesNothing()
    {
        openManager("[Drive]\n0=Z\n[Folder]\n0=/a\n");
        ModalStep<Form1> dialog(createDialog(nullptr));
        clickButton(*form_, "Command1");
        clickButton(*form_, "Command2");
        QVERIFY(!dialog.ran());
        QVERIFY(events_.empty());
    }

    void createOnAnUnsetSlot()
    {
        const std::string folder = folder_.string();
        struct Case
        {
            const char *name;
            const char *letter;
            std::vector<std::string> events;
            std::vector<std::string> slot;
        };
        const Case cases[] = {
            {"confirmed",
             "Y",
             {"ask " + folder + " を仮想 HDDドライブ (Y:) に設定します。\r\nよろしいですか？ 36",
              "start command.com /c SUBST Y: " + folder + " (0) Drive= Folder="},
             {"Y", folder}},
            {"cancelled", nullptr, {}, {"", ""}},
        };
        for (const Case &c : cases) {
            events_.clear();
            openManager("[Drive]\n0=Z\n[Folder]\n0=/a\n");
            select(2);
            ModalStep<Form1> dialog(createDialog(c.letter));
            clickButton(*form_, "Command1");

            QVERIFY2(dialog.ran(), c.name);
            QCOMPARE(Module1::SelectedSlot, std::int16_t(2));
            QCOMPARE(events_, c.events);
            QCOMPARE(storeSlot(2), c.slot);
            QCOMPARE(list().item(2)->text(),
                     c.letter ? row(folder, c.letter) : Form3::UnsetLabel(2));
            QCOMPARE(list().ListIndex(), -1);
            delete form_.data();
        }
    }

    void changeOfASetSlot()
    {
        const std::string folder = folder_.string();
        const QString oldRow = row("/old", "Z");
        const std::string question =
            "ask " + oldRow.toStdString() + " を変更します。よろしいですか？ 36";
        const std::string removal = "start SUBST Z: /D (0) Drive=Z Folder=/old";
        struct Case
        {
            const char *name;
            int answer;
            const char *letter;
            std::vector<std::string> events;
            std::vector<std::string> slot;
        };
        const Case cases[] = {
            {"answered No", AnswerNo, nullptr, {question}, {"Z", "/old"}},
            {"Yes, then confirmed",
             AnswerYes,
             "X",
             {question, removal,
              "ask " + folder + " を仮想 HDDドライブ (X:) に設定します。\r\nよろしいですか？ 36",
              "start command.com /c SUBST X: " + folder + " (0) Drive= Folder="},
             {"X", folder}},
            {"Yes, then cancelled", AnswerYes, nullptr, {question, removal}, {"", ""}},
        };
        for (const Case &c : cases) {
            events_.clear();
            answer_ = c.answer;
            openManager("[Drive]\n4=Z\n[Folder]\n4=/old\n");
            select(4);
            QString rowWhileOpen;
            ModalStep<Form1> dialog([this, &rowWhileOpen, &c](Form1 &form) {
                rowWhileOpen = list().item(4)->text();
                createDialog(c.letter)(form);
            });
            clickButton(*form_, "Command1");

            QCOMPARE(dialog.ran(), c.answer == AnswerYes);
            QCOMPARE(events_, c.events);
            QCOMPARE(storeSlot(4), c.slot);
            if (c.answer == AnswerYes) {
                // The list was rebuilt once the slot was cleared, before the dialog.
                QCOMPARE(rowWhileOpen, Form3::UnsetLabel(4));
                QCOMPARE(list().ListIndex(), -1);
            } else {
                QCOMPARE(list().ListIndex(), 4);
            }
            delete form_.data();
        }
    }

    void deleteOfASlot()
    {
        const QString oldRow = row("/old", "Z");
        const std::string question =
            "ask " + oldRow.toStdString() + " を削除します。よろしいですか？ 36";
        struct Case
        {
            const char *name;
            int row;
            int answer;
            std::vector<std::string> events;
            std::vector<std::string> slot;
            int selection;
        };
        const Case cases[] = {
            {"set, Yes",
             1,
             AnswerYes,
             {question, "start SUBST Z: /D (0) Drive=Z Folder=/old"},
             {"", ""},
             -1},
            {"set, No", 1, AnswerNo, {question}, {"Z", "/old"}, 1},
            {"unset", 5, AnswerYes, {}, {"", ""}, 5},
        };
        for (const Case &c : cases) {
            events_.clear();
            answer_ = c.answer;
            openManager("[Drive]\n1=Z\n[Folder]\n1=/old\n");
            select(c.row);
            clickButton(*form_, "Command2");

            QCOMPARE(events_, c.events);
            QCOMPARE(storeSlot(static_cast<std::int16_t>(c.row)), c.slot);
            QCOMPARE(list().ListIndex(), c.selection);
            delete form_.data();
        }
    }

    void aLetterTwoSlotsShareIsRemovedForOneAndKeptForTheOther()
    {
        openManager("[Drive]\n0=Z\n1=Z\n[Folder]\n0=/a\n1=/b\n");
        select(0);
        clickButton(*form_, "Command2");
        QCOMPARE(events_.back(), std::string("start SUBST Z: /D (0) Drive=Z Folder=/a"));
        QCOMPARE(storeSlot(0), (std::vector<std::string>{"", ""}));
        QCOMPARE(storeSlot(1), (std::vector<std::string>{"Z", "/b"}));
        QCOMPARE(list().item(1)->text(), row("/b", "Z"));
    }

    void theLetterIsTheStoresAtTheMomentOfTheCommand()
    {
        for (const char *command : {"Command1", "Command2"}) {
            events_.clear();
            openManager("[Drive]\n0=Z\n1=Y\n[Folder]\n0=/a\n1=/b\n");
            // Changed behind the list's back: slot 0 cleared, slot 1 given another letter.
            environment_->writeStore("[Drive]\n0=\n1=W\n[Folder]\n0=/a\n1=/b\n");
            ModalStep<Form1> dialog(createDialog(nullptr));

            select(0);
            clickButton(*form_, command);
            QCOMPARE(events_.at(0), "ask " + row("/a", "Z").toStdString() +
                                        (command == std::string("Command1")
                                             ? " を変更します。よろしいですか？ 36"
                                             : " を削除します。よろしいですか？ 36"));
            QCOMPARE(events_.at(1), std::string("start SUBST : /D (0) Drive= Folder=/a"));
            QCOMPARE(storeSlot(0), (std::vector<std::string>{"", ""}));
            delete form_.data();
        }
        events_.clear();
        openManager("[Drive]\n1=Y\n[Folder]\n1=/b\n");
        environment_->writeStore("[Drive]\n1=W\n[Folder]\n1=/b\n");
        select(1);
        clickButton(*form_, "Command2");
        QCOMPARE(events_.at(1), std::string("start SUBST W: /D (0) Drive=W Folder=/b"));
    }

    void theRealCommandsMakeAndRemoveTheLink()
    {
        windowing::setMessageBoxAnswerer([](const QString &, int) { return AnswerYes; });
        platform::setProgramStarter({});
        const std::filesystem::path link = platform::drivesFolder() / "Z:";
        openManager("");

        select(0);
        ModalStep<Form1> dialog(createDialog("Z"));
        clickButton(*form_, "Command1");
        QVERIFY(dialog.ran());
        QVERIFY(testing_support::waitFor([&] { return std::filesystem::is_symlink(link); }));
        QCOMPARE(std::filesystem::read_symlink(link), folder_);
        QCOMPARE(list().item(0)->text(), row(folder_.string(), "Z"));

        select(0);
        clickButton(*form_, "Command2");
        QVERIFY(testing_support::waitFor(
            [&] { return !std::filesystem::is_symlink(std::filesystem::symlink_status(link)); }));
        QCOMPARE(storeSlot(0), (std::vector<std::string>{"", ""}));
    }
};

SORVANE_WINDOWING_TEST_MAIN(SlotCommandsTest)
#include "SlotCommandsTest.moc"

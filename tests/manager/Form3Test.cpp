/*
 * Tests the main window Form3 against a temporary environment: the ten drive rows it reads from
 * the store, its closing question, size, position, focus order, menus and the start of the
 * explorer. A test writes the store if it needs one and then calls showForm, because the rows are
 * read when the form opens and again only on ListRenewal. Message boxes, program starts and the
 * end of the program are caught by AnsweredQuestions, RecordedStarts and RecordedEnds, so a test
 * can go on after them and look at what was asked, started or ended. These recorders must exist
 * before the action they are to catch.
 */
#include "manager/Form3.h"
#include "manager/Module1.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/windowing/ListBox.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/ThrowawayUser.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unistd.h>

using testing_support::AnsweredQuestions;
using testing_support::RecordedEnds;
using testing_support::RecordedStarts;
using testing_support::TempEnvironment;
using windowing::AnswerCancel;
using windowing::AnswerOk;

namespace {

const QString ExitQuestion = QStringLiteral("終了します。よろしいですか？");

// The rows of a store with no drive set. Slot 3, for example, reads "3  未設定"; a row that is set
// shows its folder and drive and drops the slot number.
QStringList unsetRows()
{
    QStringList rows;
    for (int slot = 0; slot < 10; ++slot)
        rows << QString::number(slot) + QStringLiteral("  未設定");
    return rows;
}

QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    return rows;
}

using CloseWay = std::function<void(Form3 *)>;

} // namespace

// Needed for a std::function to be a test data column, and placed at global scope because it
// specialises a Qt template.
Q_DECLARE_METATYPE(CloseWay)

class Form3Test : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        environment_ = std::make_unique<TempEnvironment>();
        ends_ = std::make_unique<RecordedEnds>();
    }

    void cleanup()
    {
        // The form is destroyed while the recorder and the environment still exist, so anything it
        // does on the way out still meets them. A test that showed no form leaves the pointer
        // null, and deleting null does nothing.
        delete form_.data();
        ends_.reset();
        environment_.reset();
    }

    // Run as root with a user's environment, the manager refuses before its first
    // window when the store's folder or the store's lock is that user's: the
    // error names what and whose (its box is UncaughtErrorTest's), and nothing
    // is created.
    void startUpRefusesAnotherUsersStoreFolderOrLock()
    {
        if (const std::string why = testing_support::whyNoThrowawayUsers(); !why.empty())
            QSKIP(why.c_str());
        const testing_support::ThrowawayUser alice;
        const std::filesystem::path windows = environment_->windowsDirectory();
        const std::filesystem::path lock = environment_->storePath().string() + ".lock";
        const auto refusesNaming = [&](const std::filesystem::path &hers) {
            // The file tree is listed before the start, so the comparison at the end of the lambda
            // catches any file or folder that the refused start left behind.
            const std::set<std::filesystem::path> before =
                testing_support::tree(environment_->root());
            // Stays empty if Main returns normally, so a start that was not refused fails the
            // comparison below instead of passing unnoticed.
            std::optional<std::filesystem::path> refused;
            try {
                Module1::Main();
            } catch (const platform::NotOwnedError &error) {
                QCOMPARE(error.owner(), alice.uid());
                refused = error.path();
            }
            QCOMPARE(refused, std::optional<std::filesystem::path>(hers));
            for (QWidget *window : QApplication::topLevelWidgets())
                QVERIFY(!qobject_cast<Form3 *>(window));
            QCOMPARE(testing_support::tree(environment_->root()), before);
        };
        std::filesystem::create_directories(windows);
        alice.own(windows);
        refusesNaming(windows);
        // Gives the folder back to the running user. Otherwise the second case would be refused
        // because of the folder again and would say nothing about the lock.
        QCOMPARE(::lchown(windows.c_str(), geteuid(), getegid()), 0);
        testing_support::writeFile(lock, "");
        alice.own(lock);
        refusesNaming(lock);
    }

    void rowsShowTheStore_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("rows");

        // A null QString means that no store file is written at all, which is a different case
        // from an empty file.
        QTest::newRow("no store") << QString() << unsetRows();

        QStringList rows = unsetRows();
        rows[0] = QStringLiteral("/home/me/Project →  Z:");
        rows[2] = QStringLiteral("/srv/colon →  Z::");
        rows[3] = QStringLiteral(" →  Y:");
        rows[5] = QStringLiteral("/home/me/資料 →  x:");
        // The value under [Drive] decides whether a slot is set. Slot 1 has an empty drive and
        // slot 4 only a folder, so both stay unset, while slot 3 is shown with an empty folder.
        // The colon is added without a look at the value, so "Z:" becomes "Z::", and the lower
        // case x is kept. Keys 10, -1 and 01 match no slot from 0 to 9, and the 6 under [Other] is
        // in the wrong section.
        QTest::newRow("set, cleared, colon, empty folder, leftover folder, other keys")
            << QStringLiteral("[Drive]\n0=Z\n1=\n2=Z:\n3=Y\n5=x\n10=X\n-1=W\n01=V\n"
                              "[Folder]\n0=/home/me/Project\n1=\n2=/srv/colon\n3=\n"
                              "4=/srv/leftover\n5=/home/me/資料\n10=/srv/ten\n"
                              "[Other]\n6=Q\n")
            << rows;
    }

    void rowsShowTheStore()
    {
        QFETCH(QString, store);
        QFETCH(QStringList, rows);
        if (!store.isNull())
            environment_->writeStore(store.toStdString());
        showForm();
        QCOMPARE(rowsOf(list()), rows);
        QCOMPARE(list()->ListIndex(), -1);
    }

    void rebuildSelectsNoRowAndKeepsTheFocus()
    {
        showForm();
        list()->setCurrentRow(4);
        QCOMPARE(list()->ListIndex(), 4);
        button("Command2")->setFocus();
        // The store changes after the form has read it, so the new text in row 4 can come only
        // from ListRenewal. The count of 10 shows that the rows were replaced and not added to the
        // old ones.
        environment_->writeStore("[Drive]\n4=Q\n[Folder]\n4=/srv/q\n");
        form_->ListRenewal();
        QCOMPARE(list()->item(4)->text(), QStringLiteral("/srv/q →  Q:"));
        QCOMPARE(list()->count(), 10);
        QCOMPARE(list()->ListIndex(), -1);
        QVERIFY(list()->selectedItems().isEmpty());
        QCOMPARE(form_->focusWidget(), button("Command2"));
    }

    // The three ways are the window's own close, the button and the menu item. They share one test
    // body, so they must behave alike for both answers.
    void everyWayOfClosingAsksTheExitQuestion_data()
    {
        QTest::addColumn<CloseWay>("close");
        QTest::newRow("close box") << CloseWay([](Form3 *form) { form->close(); });
        QTest::newRow("Command3") << CloseWay([](Form3 *form) {
            form->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
        });
        QTest::newRow("mnuend") << CloseWay(
            [](Form3 *form) { form->findChild<QAction *>(QStringLiteral("mnuend"))->trigger(); });
    }

    void everyWayOfClosingAsksTheExitQuestion()
    {
        QFETCH(CloseWay, close);
        environment_->writeStore("[Drive]\n1=Z\n[Folder]\n1=/srv/a\n");
        showForm();
        // Row 1 and Command2 are deliberately not the state the form opens in, so a cancelled
        // close that rebuilt the list or reset the focus would show.
        list()->setCurrentRow(1);
        button("Command2")->setFocus();
        const QStringList rowsBefore = rowsOf(list());

        {
            // The block ends this recorder before the one that answers OK is made, so the two
            // answers do not overlap and each list of questions starts empty.
            AnsweredQuestions questions(AnswerCancel);
            // Calls the fetched CloseWay; the local name hides the close function from unistd.h.
            close(form_);
            QCOMPARE(questions.asked(), (QList<std::pair<QString, int>>{{ExitQuestion, 33}}));
        }
        QVERIFY(ends_->statuses().isEmpty());
        QVERIFY(form_->isVisible());
        QCOMPARE(rowsOf(list()), rowsBefore);
        QCOMPARE(list()->ListIndex(), 1);
        QCOMPARE(form_->focusWidget(), button("Command2"));

        // A second open window, to show that ending the program takes down other forms as well as
        // Form3. It belongs to this test, which deletes it at the end.
        QPointer<windowing::Form> about = new windowing::Form;
        about->Show();
        {
            AnsweredQuestions questions(AnswerOk);
            close(form_);
            QCOMPARE(questions.asked(), (QList<std::pair<QString, int>>{{ExitQuestion, 33}}));
        }
        // Exactly one end with status 0 is recorded. The cancelled attempt added nothing, and the
        // confirmed one did not end the program twice.
        QCOMPARE(ends_->statuses(), QList<int>{0});
        QVERIFY(!about->isVisible());
        QVERIFY(!form_->isVisible());
        delete about.data();
    }

    void sizeIsHeldAfterAResize()
    {
        showForm();
        const QWidget *client = list()->parentWidget();
        QCOMPARE(client->size(), QSize(400, 199));
        // QRect::bottom() is top + height - 1, so adding 1 gives the full height including what
        // lies above the client area. With a client top of 22, bottom is 220 and the held height
        // 221, which is 22 + 199.
        const QSize held(400, client->geometry().bottom() + 1);
        QCOMPARE(form_->size(), held);

        form_->resize(700, 500);
        // Retries for a while, because the form may put its size back only after further events
        // have been handled.
        QTRY_COMPARE(form_->size(), held);
        QCOMPARE(client->geometry().size(), QSize(400, 199));

        // Minimising and restoring also change the window's state and may resize it; the form must
        // allow the first and come back to the held size after the second.
        form_->showMinimized();
        QVERIFY(form_->isMinimized());
        form_->showNormal();
        QTRY_COMPARE(form_->size(), held);
        QVERIFY(ends_->statuses().isEmpty()); // nothing escaped the resize handler
    }

    void opensCentredWithTheListFocused()
    {
        showForm();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = form_->frameGeometry();
        // Twips of both halves, single precision, rounded to whole pixels; the
        // outer size is the one known at load, before the desktop framed the window.
        const auto centred = [](int screenSize, int windowSize) {
            // For a screen of 1080 and a window of 221 this is (8100 - 1657.5) / 15 = 429.5, which
            // lround takes to 430. Plain integer halving would give 429 and miss by a pixel.
            return static_cast<int>(
                std::lround((screenSize * 15.f / 2 - windowSize * 15.f / 2) / 15));
        };
        // The screen's own top left corner is added because a primary screen need not start at 0,
        // 0.
        QCOMPARE(frame.topLeft(),
                 screen.topLeft() + QPoint(centred(screen.width(), form_->width()),
                                           centred(screen.height(), form_->height())));
        QCOMPARE(form_->focusWidget(), list());
    }

    void windowHasItsCaptionIconAndButtons()
    {
        showForm();
        QCOMPARE(form_->objectName(), QStringLiteral("Form3"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sorvane"));
        QVERIFY(form_->windowIcon().availableSizes().contains(QSize(32, 32)));
        QVERIFY(form_->windowIcon().availableSizes().contains(QSize(16, 16)));
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
    }

    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        // The caption is left null because a list has none; the test compares captions just for
        // buttons and labels.
        QTest::newRow("List1") << "List1" << QString() << QRect(16, 24, 273, 160);
        QTest::newRow("Command1") << "Command1"
                                  << "作成(&N)" << QRect(304, 32, 81, 33);
        QTest::newRow("Command2") << "Command2"
                                  << "削除(&D)" << QRect(304, 88, 81, 33);
        QTest::newRow("Command3") << "Command3"
                                  << "終了(&X)" << QRect(304, 144, 81, 33);
        QTest::newRow("Label1") << "Label1"
                                << "現在の仮想HDD設定状況" << QRect(16, 8, 201, 17);
    }

    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        showForm();
        QWidget *control = form_->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        // The cast selects the checks by the control's real class. With default and autoDefault
        // both off, Enter pressed elsewhere in the window does not press a button.
        if (auto *pushButton = qobject_cast<QPushButton *>(control)) {
            QCOMPARE(pushButton->text(), caption);
            QVERIFY(!pushButton->autoDefault());
            QVERIFY(!pushButton->isDefault());
        }
        if (auto *label = qobject_cast<QLabel *>(control)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        if (name == "List1" || name == "Label1") {
            // The first family is the one asked for; IPAGothic has to be in the list too, as a
            // fallback where the first is not installed.
            QCOMPARE(control->font().families().front(), QStringLiteral("ＭＳ ゴシック"));
            QVERIFY(control->font().families().contains(QStringLiteral("IPAGothic")));
            QCOMPARE(control->font().pointSizeF(), 9.75);
        }
    }

    void tabGoesFromTheListThroughTheButtons()
    {
        showForm();
        // QApplication::focusWidget() is null while no window of the program is active, hence the
        // wait. Tests that use form_->focusWidget() do without it, since that remembers the form's
        // focus child either way.
        QVERIFY(QTest::qWaitForWindowActive(form_));
        QCOMPARE(QApplication::focusWidget(), list());
        for (const char *name : {"Command1", "Command2", "Command3"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), button(name));
        }
        // One more Tab from the last button must wrap round to the list, so no other control takes
        // part in the order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
    }

    void enterAndEscPressNothing()
    {
        // OK is the answer that would let a close go through, so a key that wrongly led to
        // Command3 would show up both as a question and as a recorded end.
        AnsweredQuestions questions(AnswerOk);
        RecordedStarts starts;
        showForm();
        QVERIFY(QTest::qWaitForWindowActive(form_));
        list()->setCurrentRow(2);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(list(), key);
        QVERIFY(questions.asked().isEmpty());
        QVERIFY(starts.starts().empty());
        QVERIFY(ends_->statuses().isEmpty());
        QVERIFY(form_->isVisible());
        QCOMPARE(list()->ListIndex(), 2);
    }

    void menusHoldTheirItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        // The middle name is the separator, whose caption is given as an empty string. The lists
        // are compared in order, so a moved, added or dropped item fails.
        QTest::newRow("mnufile") << "mnufile"
                                 << "ファイル(&F)" << QStringList{"mnuexplorer", "bar1", "mnuend"}
                                 << QStringList{"エクスプローラー(&E)", "", "Sorvaneの終了(&X)"};
        QTest::newRow("mnuhelp") << "mnuhelp"
                                 << "ヘルプ(&H)" << QStringList{"mnuhelp1", "bar3", "mnuabout"}
                                 << QStringList{"Sorvaneのヘルプ(&H)", "",
                                                "このプログラムについて(&A)"};
    }

    void menusHoldTheirItems()
    {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        showForm();
        const QMenu *found = form_->findChild<QMenu *>(menu);
        QVERIFY(found);
        QCOMPARE(found->title(), title);
        QStringList foundNames;
        QStringList foundCaptions;
        for (const QAction *item : found->actions()) {
            foundNames << item->objectName();
            foundCaptions << (item->isSeparator() ? QString("") : item->text());
            // The letters after & work inside an open menu; no item may also have a shortcut key
            // that acts while the menu is closed.
            QVERIFY(item->shortcut().isEmpty());
        }
        QCOMPARE(foundNames, names);
        QCOMPARE(foundCaptions, captions);
        QVERIFY(form_->findChild<QAction *>(names[1])->isSeparator());
    }

    void helpItemIsGreyed()
    {
        showForm();
        QVERIFY(!form_->findChild<QAction *>(QStringLiteral("mnuhelp1"))->isEnabled());
        QVERIFY(form_->findChild<QAction *>(QStringLiteral("mnuabout"))->isEnabled());
        QVERIFY(form_->findChild<QAction *>(QStringLiteral("mnuexplorer"))->isEnabled());
    }

    void explorerItemStartsTheExplorerInANormalWindow()
    {
        // Takes the place of the real program starter, so the command line and window style are
        // noted down for the checks below.
        RecordedStarts starts;
        showForm();
        form_->findChild<QAction *>(QStringLiteral("mnuexplorer"))->trigger();
        QCOMPARE(starts.starts().size(), 1u);
        QCOMPARE(starts.starts().front().commandLine, std::string("explorer.exe"));
        QCOMPARE(starts.starts().front().style, platform::WindowStyle::Normal);
    }

    void explorerThatCannotStartSaysSoAndTheProgramGoesOn()
    {
        // The starter is shared by the whole process. The old one is kept here and put back
        // straight after the trigger, before any comparison, because a failing QCOMPARE returns at
        // once and would leave the throwing starter to later tests.
        const platform::ProgramStarter previous =
            platform::setProgramStarter([](std::string_view, platform::WindowStyle) {
                throw platform::Error("no file manager");
            });
        AnsweredQuestions answers(AnswerOk);
        showForm();
        // Has to come before the trigger. It also works as a check: Qt Test fails the test if this
        // exact warning is not printed.
        QTest::ignoreMessage(QtWarningMsg, "the explorer cannot be started: no file manager");
        form_->findChild<QAction *>(QStringLiteral("mnuexplorer"))->trigger();
        platform::setProgramStarter(previous);
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().front().first,
                 QStringLiteral("現時点ではエクスプローラーを使用できません"));
        QCOMPARE(answers.asked().front().second, windowing::MsgOkOnly);
        QVERIFY(ends_->statuses().isEmpty());
        QVERIFY(form_->isVisible());
    }

private:
    // Meant to be called once per test: a second call would point form_ at the new form, and
    // cleanup would then not delete the first.
    void showForm()
    {
        form_ = new Form3;
        form_->Show();
    }

    windowing::ListBox *list() const
    {
        return form_->findChild<windowing::ListBox *>(QStringLiteral("List1"));
    }

    QPushButton *button(const char *name) const
    {
        return form_->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    std::unique_ptr<TempEnvironment> environment_;
    std::unique_ptr<RecordedEnds> ends_;
    // Becomes null by itself if the form is destroyed during a test, so the delete in cleanup
    // cannot hit it twice.
    QPointer<Form3> form_;
};

SORVANE_WINDOWING_TEST_MAIN(Form3Test)
#include "Form3Test.moc"

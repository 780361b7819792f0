/*
 * Drives forms through their life on a running application object: first show and load, modal
 * showing, unloading and its cancellation, placement in twips, and the end of the program after an
 * exception in a handler. RecordingForm notes what its handlers see, and the tests compare that
 * with the state the form reports. An unloaded form lives on until Qt's deferred deletion, so a
 * test unloads, then runs deleteUnloadedForms, then expects its QPointer to be null. A heap form
 * that is never unloaded is deleted by its test.
 */
#include "platform/windowing/Form.h"
#include "platform/PlatformError.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"
#include "tests/platform/windowing/WindowingSeams.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <stdexcept>

using testing_support::AnsweredQuestions;
using testing_support::RecordedEnds;
using windowing::Form;
using windowing::ShowMode;

namespace {

// A form that records its handlers and cancels its unloading while told to.
class RecordingForm : public Form
{
public:
    // Static, so that the count spans the several forms a SingleInstance makes; init sets it back
    // to zero before every test.
    static inline int loads = 0;
    int unloads = 0;
    // Starts as true, so that a load handler that never ran fails the check too.
    bool visibleAtLoad = true;
    // Copied into Cancel at an unload: 0 lets the form go, and the tests use -1 to keep it.
    std::int16_t cancelWith = 0;

protected:
    void Form_Load() override
    {
        ++loads;
        visibleAtLoad = isVisible();
    }
    void Form_Unload(std::int16_t &Cancel) override
    {
        ++unloads;
        Cancel = cancelWith;
    }
};

void deleteUnloadedForms()
{
    // Qt carries out a deferred delete when control returns to an event loop, which a test
    // function does not wait for, so the pending ones are delivered by hand. The null receiver
    // stands for any object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class FormTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { RecordingForm::loads = 0; }

    void loadRunsOnceBeforeTheFirstShow()
    {
        // A QPointer turns null when its object is destroyed, so a test can ask whether the form
        // still exists without touching freed memory.
        QPointer<RecordingForm> form = new RecordingForm;
        form->Show();
        form->Show();
        QCOMPARE(RecordingForm::loads, 1);
        QVERIFY(!form->visibleAtLoad);
        QVERIFY(form->isVisible());
        delete form.data();
    }

    void modalShowWaitsUntilTheFormIsUnloaded()
    {
        QPointer<RecordingForm> form = new RecordingForm;
        Form other;
        other.Show();
        QStringList steps;
        // The modal Show below blocks, so the checks on the open form wait in a zero timer, which
        // fires inside the event loop that Show runs. The unload in it is what lets Show return.
        QTimer::singleShot(0, [&] {
            steps << "inside";
            QCOMPARE(QApplication::activeModalWidget(), form.data());
            QCOMPARE(form->windowModality(), Qt::ApplicationModal);
            QVERIFY(form->Unload());
        });
        form->Show(ShowMode::Modal);
        steps << "returned";
        QCOMPARE(steps, QStringList({"inside", "returned"}));
        deleteUnloadedForms();
        QVERIFY(form.isNull());
    }

    void aModalFormIsOwnedByTheActiveWindowAndGivesItTheFocusBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("owned");
        QTest::newRow("a tool window, as the picker and the about box") << int(Qt::Tool) << true;
        // A window with a taskbar button of its own, as the create dialog: owning
        // it would take that button away on most desktops.
        QTest::newRow("a window of its own") << int(Qt::Window) << false;
    }

    void aModalFormIsOwnedByTheActiveWindowAndGivesItTheFocusBack()
    {
        QFETCH(int, type);
        QFETCH(bool, owned);
        Form main;
        main.Show();
        // The owner is taken from the active window, and the desktop grants activation some time
        // after the show, so the test waits for it before opening the modal form.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QPointer<RecordingForm> form = new RecordingForm;
        // Set before the show, since changing the flags of a visible widget hides it.
        form->setWindowFlags(Qt::WindowType(type));
        QWindow *owner = nullptr;
        QTimer::singleShot(0, [&] {
            QTRY_COMPARE(QApplication::activeWindow(), form.data());
            // Read while the form is up and kept for the comparison after Show has returned.
            owner = form->windowHandle()->transientParent();
            QVERIFY(form->Unload());
        });
        form->Show(ShowMode::Modal);
        QCOMPARE(owner, owned ? main.windowHandle() : nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        deleteUnloadedForms();
    }

    void cancelledUnloadKeepsTheForm_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Unload") << false;
        QTest::newRow("close box") << true;
    }

    void cancelledUnloadKeepsTheForm()
    {
        QFETCH(bool, closeBox);
        QPointer<RecordingForm> form = new RecordingForm;
        form->Show();
        form->cancelWith = -1;
        // Both ways out have to pass through Form_Unload and obey its Cancel, so the same counts
        // are expected of close() and Unload().
        if (closeBox)
            QVERIFY(!form->close());
        else
            QVERIFY(!form->Unload());
        QCOMPARE(form->unloads, 1);
        // Nothing should be waiting here; a form scheduled for deletion in spite of the cancel
        // would go now and fail the next check.
        deleteUnloadedForms();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isUnloaded());

        form->cancelWith = 0;
        if (closeBox)
            QVERIFY(form->close());
        else
            QVERIFY(form->Unload());
        QCOMPARE(form->unloads, 2);
        QVERIFY(!form->isVisible());
        // The unloaded form still exists until the deferred delete runs, and in that interval it
        // refuses to be shown again.
        QVERIFY_THROWS_EXCEPTION(platform::Error, form->Show());
        deleteUnloadedForms();
        QVERIFY(form.isNull());
    }

    void modalShowOfAShownFormFails()
    {
        QPointer<RecordingForm> form = new RecordingForm;
        form->Show();
        // The refusal has to come before any waiting, as nothing here would unload the form and
        // end a modal show.
        QVERIFY_THROWS_EXCEPTION(platform::Error, form->Show(ShowMode::Modal));
        delete form.data();
    }

    void singleInstanceIsFreshOnlyAfterAnUnload()
    {
        windowing::SingleInstance<RecordingForm> about;
        RecordingForm *first = &about.Show();
        QCOMPARE(&about.Show(), first);
        QCOMPARE(RecordingForm::loads, 1);

        QVERIFY(first->Unload());
        // The instance is forgotten at the unload, not at the later deletion, so the next Show
        // makes and loads a new form while the first still awaits its delete.
        QCOMPARE(about.loaded(), nullptr);
        RecordingForm *second = &about.Show();
        QCOMPARE(RecordingForm::loads, 2);
        QVERIFY(!second->isUnloaded());
        QVERIFY(second->isVisible());
        // The second form was not unloaded and is deleted directly; the call after it clears away
        // the first.
        delete second;
        deleteUnloadedForms();
    }

    void formSetToOpenCentredIsCentred()
    {
        QPointer<Form> form = new Form;
        form->resize(300, 200);
        form->setStartUpPosition(windowing::StartUpPosition::CenterScreen);
        form->Show();
        // Centred by the outer size known before the first show: the desktop frames
        // the window only once it is shown.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // On a screen of 1920 by 1080 pixels at the origin this is (1920 - 300) / 2 = 810 and
        // (1080 - 200) / 2 = 440.
        QCOMPARE(form->frameGeometry().topLeft(),
                 screen.topLeft() +
                     QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
        delete form.data();
    }

    // At the 96 dpi set by the test main a pixel is 15 twips, so 1500 becomes 100 and 4500 becomes
    // 300. The values read back come from whole pixels: a height of 3007 is stored as 200 pixels
    // and returns as 3000.
    void geometryIsInTwipsOfTheOuterFrame()
    {
        QPointer<Form> form = new Form;
        form->Show();
        form->setLeft(1500);
        form->setTop(3000);
        form->setWidth(4500);
        form->setHeight(3007); // 200.47 pixels
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form->frameGeometry(),
                 QRect(screen.topLeft() + QPoint(100, 200), QSize(300, 200)));
        QCOMPARE(form->Left(), 1500.f);
        QCOMPARE(form->Height(), 3000.f);
        QCOMPARE(windowing::ScreenWidth(), screen.width() * 15.f);
        QCOMPARE(windowing::ScreenHeight(), screen.height() * 15.f);
        delete form.data();
    }

    void sizingAMinimizedFormFails()
    {
        QPointer<Form> form = new Form;
        form->Show();
        form->showMinimized();
        QVERIFY_THROWS_EXCEPTION(platform::Error, form->setWidth(4500));
        QVERIFY_THROWS_EXCEPTION(platform::Error, form->setHeight(4500));
        QVERIFY_THROWS_EXCEPTION(platform::Error, form->setClientWidth(4500));
        QVERIFY_THROWS_EXCEPTION(platform::Error, form->setClientHeight(4500));
        form->setLeft(0); // moving is no sizing
        delete form.data();
    }

    void twipsRoundToTheNearestPixel_data()
    {
        QTest::addColumn<float>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("whole") << 6000.f << 400;
        // 7 / 15 is 0.47 and 8 / 15 is 0.53, the whole twips on either side of half a pixel.
        // Below, 5654 / 15 is 376.93 and 1310 / 15 is 87.33.
        QTest::newRow("just below half") << 7.f << 0;
        QTest::newRow("just above half") << 8.f << 1;
        QTest::newRow("rounds up") << 5654.f << 377;
        QTest::newRow("rounds down") << 1310.f << 87;
        QTest::newRow("negative") << -1500.f << -100;
    }

    void twipsRoundToTheNearestPixel()
    {
        QFETCH(float, twips);
        QFETCH(int, pixels);
        QCOMPARE(windowing::pixelsFromTwips(twips), pixels);
    }

    void errorEscapingAHandlerIsShownThenEndsWithStatusOne_data()
    {
        QTest::addColumn<bool>("platformError");
        QTest::newRow("platform error") << true;
        QTest::newRow("other std::exception") << false;
    }

    void errorEscapingAHandlerIsShownThenEndsWithStatusOne()
    {
        QFETCH(bool, platformError);
        // Both seams have to be in place before the click: one answers the error box, which would
        // otherwise wait for a user, and the other keeps the test running past the program's end.
        AnsweredQuestions questions(windowing::AnswerOk);
        RecordedEnds ends;
        QPushButton button(QStringLiteral("start"));
        connect(&button, &QPushButton::clicked, [platformError] {
            if (platformError)
                throw platform::Error("cannot start explorer.exe: no file manager");
            throw std::out_of_range("slot 12 is out of range");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // A Japanese line for the user, the error's own text below it.
        const QString text =
            platformError
                ? QStringLiteral(
                      "エラーが発生しました。\r\ncannot start explorer.exe: no file manager")
                : QStringLiteral("エラーが発生しました。\r\nslot 12 is out of range");
        // Exactly one box, with code 16: a lone OK button and the critical icon.
        QCOMPARE(questions.asked(), (QList<std::pair<QString, int>>{{text, 16}}));
        QCOMPARE(ends.statuses(), QList<int>{1});
        QVERIFY(!button.isVisible());
    }
};

SORVANE_WINDOWING_TEST_MAIN(FormTest)
#include "FormTest.moc"

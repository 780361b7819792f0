/*
 * Checks message boxes in two ways: as real modal boxes worked from a timer, and through the
 * answerer that takes their place. MsgBox returns after the box is answered, so pressWhenShown has
 * to be called before it; its callback runs in the box's event loop, copies what is shown into a
 * SeenBox and presses a button. The test reads the SeenBox once MsgBox is back. With an
 * AnsweredQuestions alive no box appears, and the recorded prompt and code are compared instead.
 */
#include "platform/windowing/MessageBox.h"
#include "platform/PlatformError.h"
#include "tests/platform/windowing/WindowingSeams.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using testing_support::AnsweredQuestions;

namespace {

// Negative, so that it cannot be mistaken for a button's index.
constexpr int PressEscape = -1;

struct SeenBox
{
    QString title;
    QString text;
    // Starts as something other than the expected PlainText, so a box that was never seen fails
    // the comparison.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // For comparing addresses after the box has closed.
    QWidget *owner = nullptr;
};

// Once the box is up: notes what it shows, then presses button `press` (counted
// from the left) or Esc.
void pressWhenShown(SeenBox &seen, int press)
{
    QTimer::singleShot(0, [&seen, press] {
        // Null when no modal widget is up or it is not a message box; the check then ends the
        // callback before the pointer is used.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons)
            seen.buttons << button->text();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.owner = box->parentWidget();
        // The press comes last, since it closes the box whose contents are noted above.
        if (press == PressEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttons.at(press)->click();
    });
}

} // namespace

class MessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void boxShowsTheButtonsOfItsCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("icon");
        const QStringList ok{"OK"};
        const QStringList okCancel{"OK", "キャンセル"};
        const QStringList yesNo{"はい(&Y)", "いいえ(&N)"};
        // A code is the sum of a button set and an icon: 33 is 32 for the question icon plus 1 for
        // OK and Cancel, 36 is 32 plus 4 for Yes and No. Esc answers with the refusing button, 2
        // or 7, and with 1 where OK stands alone.
        QTest::newRow("0, OK") << 0 << 0 << 1 << ok << int(QMessageBox::NoIcon);
        QTest::newRow("0, Esc") << 0 << PressEscape << 1 << ok << int(QMessageBox::NoIcon);
        QTest::newRow("16, OK") << 16 << 0 << 1 << ok << int(QMessageBox::Critical);
        QTest::newRow("33, OK") << 33 << 0 << 1 << okCancel << int(QMessageBox::Question);
        QTest::newRow("33, Cancel") << 33 << 1 << 2 << okCancel << int(QMessageBox::Question);
        QTest::newRow("33, Esc") << 33 << PressEscape << 2 << okCancel
                                 << int(QMessageBox::Question);
        QTest::newRow("36, Yes") << 36 << 0 << 6 << yesNo << int(QMessageBox::Question);
        QTest::newRow("36, No") << 36 << 1 << 7 << yesNo << int(QMessageBox::Question);
        QTest::newRow("36, Esc") << 36 << PressEscape << 7 << yesNo << int(QMessageBox::Question);
    }

    void boxShowsTheButtonsOfItsCode()
    {
        QFETCH(int, code);
        QFETCH(int, press);
        QFETCH(int, answer);
        QFETCH(QStringList, buttons);
        QFETCH(int, icon);
        SeenBox seen;
        pressWhenShown(seen, press);
        QCOMPARE(windowing::MsgBox(QStringLiteral("<b>C:\\DATA</b> を削除します。"), code), answer);
        QCOMPARE(seen.title, QStringLiteral("Sorvane"));
        QCOMPARE(seen.text, QStringLiteral("<b>C:\\DATA</b> を削除します。"));
        // text() returns the tags whatever the format, so it is this check that proves the user
        // sees them as typed.
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.defaultButton, buttons.front());
    }

    void lineBreakOfThePromptIsShownAsOne()
    {
        SeenBox seen;
        pressWhenShown(seen, 0);
        windowing::MsgBox(QStringLiteral("/srv/a を設定します。\r\nよろしいですか？"), 36);
        // The box gets a single line feed for the pair; an answerer, as tested below, is handed
        // the prompt with its "\r\n" untouched.
        QCOMPARE(seen.text, QStringLiteral("/srv/a を設定します。\nよろしいですか？"));
    }

    void theActiveWindowOwnsTheBoxAndHasTheFocusBackAfterIt()
    {
        // A main window and, in front of it, a second window that asks, as the
        // about box over the main window does.
        QWidget main;
        main.setWindowTitle(QStringLiteral("main"));
        main.show();
        QWidget front;
        front.setWindowTitle(QStringLiteral("front"));
        auto *button = new QPushButton(QStringLiteral("ask"), &front);
        front.show();
        front.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&front));
        // Gives one particular widget the focus, so that the end of the test can tell its return
        // from mere activation of the window.
        button->setFocus();

        SeenBox seen;
        pressWhenShown(seen, PressEscape);
        windowing::MsgBox(QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"), 0);
        QCOMPARE(seen.owner, &front);
        // Activation comes back from the desktop after MsgBox has returned, so this polls while
        // events are handled.
        QTRY_COMPARE(QApplication::activeWindow(), &front);
        QCOMPARE(QApplication::focusWidget(), button);
    }

    void answererSeesPromptAndCode()
    {
        AnsweredQuestions questions(windowing::AnswerNo);
        QCOMPARE(windowing::MsgBox(QStringLiteral("a\r\nb"), 36), 7);
        QCOMPARE(questions.asked(), (QList<std::pair<QString, int>>{{"a\r\nb", 36}}));
    }

    void unsupportedCodeFails()
    {
        AnsweredQuestions questions(windowing::AnswerOk);
        // 4 is the Yes and No set without an icon. It is refused before the answerer is consulted,
        // hence the empty list.
        QVERIFY_THROWS_EXCEPTION(platform::Error, windowing::MsgBox(QStringLiteral("?"), 4));
        QVERIFY(questions.asked().isEmpty());
    }
};

SORVANE_WINDOWING_TEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"

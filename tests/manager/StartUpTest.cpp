/*
 * Checks how the manager starts: the decision whether a display is named, the message printed when
 * none is, and the Japanese wording of Qt's own texts. main() empties the display variables first,
 * and the manager, run as a child process, inherits them that way. DisplayNamed is handed its
 * three values as arguments, so the table rows choose them without touching the environment.
 */
#include "manager/DisplayCheck.h"
#include "manager/QtTranslations.h"
#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <string>

class StartUpTest : public QObject
{
    Q_OBJECT

private slots:
    void displayIsNamed_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("x11");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("named");

        // displayIsNamed() turns a null QString into an empty std::string, so this row and the
        // next reach DisplayNamed as the same three empty strings.
        QTest::newRow("nothing set") << QString() << QString() << QString() << false;
        QTest::newRow("all set but empty") << QString("") << QString("") << QString("") << false;
        QTest::newRow("an X display") << QString() << QStringLiteral(":0") << QString() << true;
        QTest::newRow("a Wayland display")
            << QString() << QString() << QStringLiteral("wayland-0") << true;
        QTest::newRow("a Qt platform")
            << QStringLiteral("offscreen") << QString() << QString() << true;
        // The platform name is enough by itself: both displays are empty and the answer is still
        // true.
        QTest::newRow("a Qt platform, displays empty")
            << QStringLiteral("vnc") << QString("") << QString("") << true;
    }

    void displayIsNamed()
    {
        QFETCH(QString, platform);
        QFETCH(QString, x11);
        QFETCH(QString, wayland);
        QFETCH(bool, named);
        QCOMPARE(DisplayNamed(platform.toStdString(), x11.toStdString(), wayland.toStdString()),
                 named);
    }

    void managerWithoutDisplaySaysSoInOneLine()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // The three display variables are empty for this process and so for the
        // program it starts (see main).
        const testing_support::Finished run =
            testing_support::runProgram(SORVANE_MANAGER, {}, scratch.path().toStdString());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.output, std::string());
        QCOMPARE(run.errors, std::string(NoDisplayMessage));
        // The message already equals the constant, so this and the two checks below hold the
        // constant itself to one line with both Japanese and English in it.
        QCOMPARE(QString::fromStdString(run.errors).count(u'\n'), 1);
        QVERIFY(run.errors.find("ディスプレイ") != std::string::npos);
        QVERIFY(run.errors.find("No display") != std::string::npos);
    }

    void qtTextsAreJapanese_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<QString>("japanese");

        QTest::newRow("the letter box's Undo")
            << QByteArray("QLineEdit") << QByteArray("&Undo") << QStringLiteral("元に戻す(&U)");
        QTest::newRow("the letter box's Select All")
            << QByteArray("QLineEdit") << QByteArray("Select All")
            << QStringLiteral("すべてを選択");
        QTest::newRow("a standard Cancel button")
            << QByteArray("QPlatformTheme") << QByteArray("Cancel") << QStringLiteral("キャンセル");
    }

    void qtTextsAreJapanese()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, english);
        QFETCH(QString, japanese);
        // The function runs once per data row; the static loads the translations in the first row
        // and lets the later ones reuse them.
        static const bool loaded = UseJapaneseQtTexts(*QCoreApplication::instance());
        QVERIFY(loaded);
        // translate() hands back the English source when it finds no translation, so a missing
        // text fails here showing the English.
        QCOMPARE(QCoreApplication::translate(context, english), japanese);
    }
};

// The environment is changed here, before Qt Test starts its watchdog thread,
// which reads the environment while the tests run: a variable set or removed
// during a test could pull the environment away under that thread's feet.
int main(int argc, char **argv)
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        setenv(name, "", 1);
    // A core application loads no platform plugin, so it starts although no display is named.
    QCoreApplication application(argc, argv);
    StartUpTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "StartUpTest.moc"

#include "manager/DisplayCheck.h"
#include "manager/QtTranslations.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <string>

using testing_support::ScopedVariable;

using Variable = std::optional<std::string>;
Q_DECLARE_METATYPE(Variable)

class StartUpTest : public QObject
{
    Q_OBJECT

private slots:
    void displayIsNamed_data()
    {
        QTest::addColumn<Variable>("platform");
        QTest::addColumn<Variable>("x11");
        QTest::addColumn<Variable>("wayland");
        QTest::addColumn<bool>("named");

        const Variable none;
        QTest::newRow("nothing set") << none << none << none << false;
        QTest::newRow("all set but empty") << Variable("") << Variable("") << Variable("") << false;
        QTest::newRow("an X display") << none << Variable(":0") << none << true;
        QTest::newRow("a Wayland display") << none << none << Variable("wayland-0") << true;
        QTest::newRow("a Qt platform") << Variable("offscreen") << none << none << true;
        QTest::newRow("a Qt platform, displays empty")
            << Variable("vnc") << Variable("") << Variable("") << true;
    }

    void displayIsNamed()
    {
        QFETCH(Variable, platform);
        QFETCH(Variable, x11);
        QFETCH(Variable, wayland);
        QFETCH(bool, named);
        const ScopedVariable setPlatform("QT_QPA_PLATFORM", platform);
        const ScopedVariable setX11("DISPLAY", x11);
        const ScopedVariable setWayland("WAYLAND_DISPLAY", wayland);
        QCOMPARE(DisplayNamed(), named);
    }

    void managerWithoutDisplaySaysSoInOneLine()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const ScopedVariable noPlatform("QT_QPA_PLATFORM", std::nullopt);
        const ScopedVariable noX11("DISPLAY", std::nullopt);
        const ScopedVariable noWayland("WAYLAND_DISPLAY", std::nullopt);
        const testing_support::Finished run =
            testing_support::runProgram(SORVANE_MANAGER, {}, scratch.path().toStdString());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.output, std::string());
        QCOMPARE(run.errors, std::string(NoDisplayMessage));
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
        static const bool loaded = UseJapaneseQtTexts(*QCoreApplication::instance());
        QVERIFY(loaded);
        QCOMPARE(QCoreApplication::translate(context, english), japanese);
    }
};

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"

/*
 * Provokes failures in the platform code and checks the text a user would read: a Japanese
 * summary, then the error's own message below it. A data row names a failure, the test finds its
 * callable in a map, and textOf runs it and turns the exception into text. The calls read PATH and
 * SORVANE_DRIVES, so the scratch files and both variables are set up before any of them runs.
 */
#include "platform/windowing/UncaughtError.h"
#include "platform/DrivesFolder.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/programs/ProgramResolve.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>

using testing_support::ScopedVariable;
using testing_support::TempEnvironment;

namespace {

// The text of the error that `fail` throws; empty when it throws none.
QString textOf(const std::function<void()> &fail)
{
    try {
        fail();
    } catch (const std::exception &error) {
        // Built inside the handler, while the exception is alive, and from a reference, which
        // keeps the derived type that tells one failure from another.
        return windowing::uncaughtErrorText(error);
    }
    // Matches no row, so a call that fails to throw is caught by the comparison.
    return QString();
}

} // namespace

class UncaughtErrorTest : public QObject
{
    Q_OBJECT

private slots:
    void tellsWhatTheUserMetInJapaneseWithTheDetailBelow_data()
    {
        // The key into the failures map below; at() throws for a name the map does not have.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("summary");
        QTest::newRow("program not found")
            << "not found" << QStringLiteral("プログラムが見つかりません。");
        QTest::newRow("program not startable")
            << "not startable" << QStringLiteral("プログラムを起動できません。");
        QTest::newRow("file not readable")
            << "not readable" << QStringLiteral("ファイルまたはフォルダを読み込めません。");
        QTest::newRow("drives folder unusable")
            << "drives folder" << QStringLiteral("仮想ドライブのフォルダを使用できません。");
        QTest::newRow("any other error") << "other" << QStringLiteral("エラーが発生しました。");
    }

    void tellsWhatTheUserMetInJapaneseWithTheDetailBelow()
    {
        QFETCH(QString, name);
        QFETCH(QString, summary);
        const TempEnvironment environment;
        const std::filesystem::path root = environment.root();
        // The scratch folder is the whole PATH, so an xdg-open installed on the machine cannot be
        // found.
        const ScopedVariable path("PATH", root.string());
        // The files fail in different ways: this one exists but cannot be executed, and the FIFO
        // would make a simple open for reading wait for a writer, so it has to be refused instead.
        testing_support::writeFile(root / "plain", "");
        ::mkfifo((root / "fifo").c_str(), 0600);
        testing_support::writeFile(root / "not a folder", "");
        const ScopedVariable drives("SORVANE_DRIVES", (root / "not a folder").string());

        // The expected details are built for the whole map, but the callables are merely stored;
        // the one picked by the row runs in textOf.
        const std::map<QString, std::pair<std::function<void()>, std::string>> failures = {
            {"not found",
             {[] { platform::resolveCommandLine("xdg-open /x"); },
              "the program \"xdg-open\" is not found on PATH"}},
            {"not startable",
             {[&] { platform::resolveCommandLine((root / "plain").string()); },
              "the program \"" + (root / "plain").string() + "\" is not an executable file"}},
            {"not readable",
             {[&] { platform::readRegularFile(root / "fifo"); },
              "refusing " + (root / "fifo").string() + ": it is a FIFO, not a regular file"}},
            {"drives folder",
             {[] { platform::ensureDrivesFolder(); },
              "refusing " + (root / "not a folder").string() + ": it is not a folder"}},
            {"other", {[] { throw std::runtime_error("boom"); }, "boom"}},
        };
        const auto &[fail, detail] = failures.at(name);
        QCOMPARE(textOf(fail), summary + "\r\n" + QString::fromStdString(detail));
    }

    // Another user's file or folder is named with its owner in the user's words,
    // so that they know what to have removed or handed back, and by whom.
    void namesAnotherUsersFolderAndItsOwner()
    {
        // User id 0 is root. The error is constructed directly, so the folder need not exist.
        const platform::NotOwnedError error("/home/alice/.config/sorvane", 0);
        QCOMPARE(windowing::uncaughtErrorText(error),
                 QStringLiteral("「/home/alice/.config/sorvane」はユーザー「root」のものです。\r\n"
                                "ほかのユーザーのファイルまたはフォルダには書き込みません。\r\n") +
                     QString::fromUtf8(error.what()));
    }
};

SORVANE_WINDOWING_TEST_MAIN(UncaughtErrorTest)
#include "UncaughtErrorTest.moc"

#include "manager/Form3.h"
#include "manager/SlotStateIcon.h"
#include "platform/drives/LoginReport.h"
#include "platform/drives/WaitingSlots.h"
#include "platform/windowing/ListBox.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <QAccessible>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

using testing_support::RecordedEnds;
using testing_support::ScopedVariable;
using testing_support::TempEnvironment;
namespace fs = std::filesystem;

namespace {

// Far above what a follower needs to start or a window to see it end, in
// milliseconds: a guard, not a measure.
constexpr int Generous = 30000;

// The picture an icon shows at the list's size, for comparing one row's icon
// with the icon of a state.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every state, for the tests that walk them all.
const QList<platform::SlotState> AllStates = {
    platform::SlotState::Unset,   platform::SlotState::BadLetter, platform::SlotState::Waiting,
    platform::SlotState::Missing, platform::SlotState::Unsafe,    platform::SlotState::Unmapped,
    platform::SlotState::Taken,   platform::SlotState::Elsewhere, platform::SlotState::Transient,
    platform::SlotState::Live};

// Relative luminance as the contrast ratio of the web's accessibility
// guidelines counts it.
double luminance(QColor colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The colour the eye finds an icon by, as it shows on `background`: the most
// frequent of its most opaque pixels (the disc, or the core of the ring), laid
// over the background as the list lays it.
QColor mainColour(const QImage &picture, QColor background)
{
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            opaque = std::max(opaque, qAlpha(picture.pixel(x, y)));
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(background);
    QPainter(&shown).drawImage(0, 0, picture);
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (opaque > 0 && qAlpha(picture.pixel(x, y)) >= opaque * 9 / 10)
                ++counts[shown.pixel(x, y)];
    QRgb most = background.rgb();
    int mostCount = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (count.value() > mostCount) {
            most = count.key();
            mostCount = count.value();
        }
    return QColor(most);
}

// How a fixture puts the drives folder and the slot's folder into a state.
enum class Fixture {
    None,
    LinkToFolder,
    LinkElsewhere,
    FolderOnLetter,
    FileOnLetter,
    OpenDrives,
    LinkIntoRuntime
};

} // namespace

Q_DECLARE_METATYPE(Fixture)

class SlotStatesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        environment_ = std::make_unique<TempEnvironment>();
        runtime_ = std::make_unique<ScopedVariable>("XDG_RUNTIME_DIR", runtimeFolder().string());
        ends_ = std::make_unique<RecordedEnds>();
        fs::create_directories(folder());
        fs::create_directories(environment_->root() / "other");
        fs::create_directories(environment_->drivesFolder());
        // A restore ran at this login with every slot unset: the rows say nothing of it.
        platform::writeLoginReport({"t", std::vector<platform::LoginSlot>(10)});
    }

    void cleanup()
    {
        delete form_.data();
        ends_.reset();
        runtime_.reset();
        environment_.reset();
    }

    // One slot in each state: the row's text stays as it always was; the icon,
    // the state word and the tooltip tell the state and why.
    void rowShowsItsStateAndReason_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("folderValue");
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("toolTip");

        // The fixture's folder is made by init(), after the rows: "<root>" stands for it.
        const QString root = QStringLiteral("<root>");
        const QString folder = root + QStringLiteral("/作業 フォルダ");
        QTest::newRow("unset") << QString() << folder << Fixture::None << "unset"
                               << QStringLiteral("未設定\nドライブ名が設定されていません");
        QTest::newRow("bad-letter")
            << "ZZ" << folder << Fixture::None << "bad-letter"
            << QStringLiteral("ドライブ名が不正\nドライブ名「ZZ」は英字1文字ではありません");
        QTest::newRow("missing") << "Z" << root + "/gone" << Fixture::None << "missing"
                                 << QStringLiteral("フォルダなし\nフォルダ「%1/gone」がないか、"
                                                   "フォルダではありません")
                                        .arg(root);
        QTest::newRow("unsafe") << "Z" << folder << Fixture::OpenDrives << "unsafe"
                                << QStringLiteral(
                                       "安全でないフォルダ\n「%1/drives」はほかのユーザーも"
                                       "使えるので（モード 0777）、仮想ドライブのフォルダ"
                                       "として使いません")
                                       .arg(root);
        QTest::newRow("unmapped") << "Z" << folder << Fixture::None << "unmapped"
                                  << QStringLiteral(
                                         "未接続\nZ: はドライブとして作成されていません");
        QTest::newRow("taken by a folder")
            << "Z" << folder << Fixture::FolderOnLetter << "taken"
            << QStringLiteral("使用中\nZ: は別のフォルダが使っています");
        QTest::newRow("taken by a file")
            << "z" << folder << Fixture::FileOnLetter << "taken"
            << QStringLiteral("使用中\nZ: は別のファイルが使っています");
        QTest::newRow("elsewhere")
            << "Z" << folder << Fixture::LinkElsewhere << "elsewhere"
            << QStringLiteral("別のフォルダに接続\nZ: は別の場所「%1/other」を指しています")
                   .arg(root);
        QTest::newRow("live") << "Z" << folder << Fixture::LinkToFolder << "live"
                              << QStringLiteral("接続済み\nZ: は「%1」を指しています").arg(folder);
        QTest::newRow("transient")
            << "Z" << root + "/runtime/作業" << Fixture::LinkIntoRuntime << "transient"
            << QStringLiteral("接続済み（次のログインでは戻りません）\nZ: は「%1/runtime/作業」を"
                              "指しています。「%1/runtime」の中はログアウトか再起動で消えるので、"
                              "次のログインでは元に戻りません")
                   .arg(root);
    }

    void rowShowsItsStateAndReason()
    {
        QFETCH(QString, letter);
        QFETCH(QString, folderValue);
        QFETCH(Fixture, fixture);
        QFETCH(QString, state);
        QFETCH(QString, toolTip);
        const QString root = QString::fromStdString(environment_->root().string());
        folderValue.replace(QStringLiteral("<root>"), root);
        toolTip.replace(QStringLiteral("<root>"), root);
        prepare(fixture);
        environment_->writeStore("[Drive]\n3=" + letter.toStdString() +
                                 "\n[Folder]\n3=" + folderValue.toStdString() + "\n");
        showForm();

        QListWidgetItem *row = list()->item(3);
        const QString text = letter.isEmpty() ? QStringLiteral("3  未設定")
                                              : folderValue + QStringLiteral(" →  ") + letter + ":";
        QCOMPARE(row->text(), text);
        QCOMPARE(row->data(Form3::StateRole).toString(), state);
        QCOMPARE(row->toolTip(), toolTip);
        QCOMPARE(spokenDescription(3), toolTip);
        QCOMPARE(pictureOf(row->icon()), pictureOf(SlotStateIcon(stateOf(state))));
        QCOMPARE(list()->item(0)->data(Form3::StateRole).toString(), QStringLiteral("unset"));
    }

    // Each state has an icon of its own, also at twice the size.
    void everyStateHasItsOwnIcon()
    {
        for (int size : {16, 32}) {
            QList<QImage> pictures;
            for (platform::SlotState state : AllStates) {
                const QImage picture = SlotStateIcon(state).pixmap(QSize(size, size)).toImage();
                QCOMPARE(picture.size(), QSize(size, size));
                QVERIFY2(!pictures.contains(picture), "two states share one icon");
                pictures << picture;
            }
        }
    }

    // Every state's icon, as the list shows it, has at least 3:1 contrast against
    // the list's background, in a light and in a dark palette. The dark ones are
    // GNOME's dark list and a lighter one, Qt's dark window face.
    void everyIconStandsOutFromTheList_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("light") << QColor(Qt::white);
        QTest::newRow("dark") << QColor(0x2d, 0x2d, 0x2d);
        QTest::newRow("dark, lighter") << QColor(0x35, 0x35, 0x35);
    }

    void everyIconStandsOutFromTheList()
    {
        QFETCH(QColor, background);
        const QPalette previous = QApplication::palette();
        QPalette palette = previous;
        palette.setColor(QPalette::Base, background);
        QApplication::setPalette(palette);
        showForm();
        QApplication::setPalette(previous);
        QCOMPARE(list()->palette().color(QPalette::Base), background);

        for (platform::SlotState state : AllStates) {
            const QImage picture = SlotStateIcon(state)
                                       .pixmap(list()->iconSize())
                                       .toImage()
                                       .convertToFormat(QImage::Format_ARGB32);
            const QColor colour = mainColour(picture, background);
            const double ratio = contrast(colour, background);
            QVERIFY2(ratio >= 3.0,
                     qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                    .arg(QString::fromLatin1(platform::stateWord(state).data()),
                                         colour.name(), background.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
    }

    // The icons take no room the ten rows need: all of them show without scrolling.
    void tenRowsStillFit()
    {
        showForm();
        QCOMPARE(list()->count(), 10);
        QCOMPARE(list()->verticalScrollBar()->maximum(), 0);
    }

    // A link removed from outside, or made, turns the row's icon while the window
    // is open; the rows are judged again from what the last rebuild read, not from
    // the store, which is gone by then.
    void iconsFollowTheDrivesFolderWithoutReadingTheStore()
    {
        prepare(Fixture::LinkToFolder);
        environment_->writeStore("[Drive]\n3=Z\n[Folder]\n3=" + folder().string() + "\n");
        showForm();
        QCOMPARE(state(3), QStringLiteral("live"));
        fs::remove(environment_->storePath());

        fs::remove(link());
        QTRY_COMPARE(state(3), QStringLiteral("unmapped"));
        QCOMPARE(pictureOf(list()->item(3)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Unmapped)));
        fs::create_directory_symlink(environment_->root() / "other", link());
        QTRY_COMPARE(state(3), QStringLiteral("elsewhere"));
        QCOMPARE(list()->item(3)->text(), QString::fromStdString(folder().string()) + " →  Z:");
    }

    // Without a drives folder there is nothing to watch; the rebuild after the
    // first mapping made it starts the watch, and the icons follow from then on.
    void watchBeginsWhenTheDrivesFolderAppears()
    {
        fs::remove_all(environment_->drivesFolder());
        environment_->writeStore("[Drive]\n3=Z\n[Folder]\n3=" + folder().string() + "\n");
        showForm();
        QCOMPARE(state(3), QStringLiteral("unmapped"));
        fs::create_directories(environment_->drivesFolder());
        prepare(Fixture::LinkToFolder);
        form_->ListRenewal();
        QCOMPARE(state(3), QStringLiteral("live"));
        fs::remove(link());
        QTRY_COMPARE(state(3), QStringLiteral("unmapped"));
    }

    // A folder whose name is not UTF-8 (an old archive's "caf\xE9") is judged by
    // its bytes: the row shows it live, as sorvboot --status does.
    void aFolderNamedInAnotherEncodingIsJudgedByItsBytes()
    {
        const fs::path latin1 = environment_->root() / "caf\xE9";
        fs::create_directories(latin1);
        fs::create_directory_symlink(latin1, link());
        environment_->writeStore("[Drive]\n3=Z\n[Folder]\n3=" + latin1.string() + "\n");
        showForm();
        QCOMPARE(state(3), QStringLiteral("live"));
    }

    // A rebuild judges every row afresh.
    void rebuildShowsTheNewStates()
    {
        showForm();
        QCOMPARE(state(5), QStringLiteral("unset"));
        prepare(Fixture::LinkToFolder);
        environment_->writeStore("[Drive]\n5=Z\n[Folder]\n5=" + folder().string() + "\n");
        form_->ListRenewal();
        QCOMPARE(state(5), QStringLiteral("live"));
    }

    // A set row adds the login's result when the login left the slot otherwise
    // than it is now, and says so when no restore ran in this session at all.
    void rowTellsTheLogin()
    {
        environment_->writeStore("[Drive]\n0=Z\n1=\n[Folder]\n0=" + folder().string() + "\n");
        prepare(Fixture::LinkToFolder);
        const QString live = QStringLiteral("接続済み\nZ: は「%1」を指しています")
                                 .arg(QString::fromStdString(folder().string()));
        std::vector<platform::LoginSlot> results(10);
        results[0] = {platform::LoginResult::Mapped, "Z", folder().string(), "r",
                      platform::SlotState::Live};
        platform::writeLoginReport({"t", results});
        showForm();
        QCOMPARE(list()->item(0)->toolTip(), live);

        results[0] = {platform::LoginResult::Skipped, "Z", folder().string(), "フォルダがない",
                      platform::SlotState::Missing};
        platform::writeLoginReport({"t", results});
        form_->ShowSlotStates();
        QCOMPARE(list()->item(0)->toolTip(),
                 live + QStringLiteral("\nログイン時の復元: 省略しました（フォルダがない）"));
        QCOMPARE(spokenDescription(0), list()->item(0)->toolTip());

        fs::remove(environment_->root() / "last-restore");
        form_->ShowSlotStates();
        QVERIFY(list()->item(0)->toolTip().startsWith(
            live + QStringLiteral("\nこのセッションではログイン時の復元が実行されていません。")));
        QCOMPARE(list()->item(1)->toolTip(),
                 QStringLiteral("未設定\nドライブ名が設定されていません"));
    }

    // A slot that a live follower waits for is waiting, with what it waits for;
    // once no follower holds the lock, the file it left says nothing.
    void aSlotAFollowerWaitsForIsWaiting()
    {
        const std::string gone = (environment_->root() / "gone").string();
        environment_->writeStore("[Drive]\n3=Z\n[Folder]\n3=" + gone + "\n");
        auto lock =
            std::make_unique<std::optional<platform::FollowerLock>>(platform::takeFollowerLock());
        QVERIFY(*lock);
        (*lock)->keepWaiting({{3, "Z", gone, gone, ""}});
        showForm();
        QCOMPARE(state(3), QStringLiteral("waiting"));
        QVERIFY(list()->item(3)->toolTip().startsWith(
            QStringLiteral("フォルダを待機中\nフォルダ「%1」が現れるのを待っています。現れたら"
                           "すぐにドライブを作成します（sorvboot --follow）")
                .arg(QString::fromStdString(gone))));
        QCOMPARE(pictureOf(list()->item(3)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Waiting)));
        lock.reset();
        form_->ShowSlotStates();
        QCOMPARE(state(3), QStringLiteral("missing"));
    }

    // The row of a slot that a follower waits for is missing again by itself
    // once the follower ends, whatever ends it: nothing in the drives folder
    // changes then, and one killed outright leaves its file behind.
    void aFollowersEndShowsItsSlotMissingAgain_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGKILL") << SIGKILL;
    }

    void aFollowersEndShowsItsSlotMissingAgain()
    {
        QFETCH(int, signal);
        const std::string gone = (environment_->root() / "gone").string();
        environment_->writeStore("[Drive]\n3=Z\n[Folder]\n3=" + gone + "\n");
        const fs::path scratch = environment_->root() / "follower";
        fs::create_directories(scratch);
        testing_support::RunningProgram follower(SORVBOOT, {"--follow"}, scratch);
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(platform::waitingSlotsPath()), Generous);
        showForm();
        QCOMPARE(state(3), QStringLiteral("waiting"));
        ::kill(follower.pid(), signal);
        QVERIFY(follower.finish(std::chrono::seconds(30)));
        QTRY_COMPARE_WITH_TIMEOUT(state(3), QStringLiteral("missing"), Generous);
    }

private:
    fs::path folder() const { return environment_->root() / "作業 フォルダ"; }
    fs::path link() const { return environment_->drivesFolder() / "Z:"; }
    fs::path runtimeFolder() const { return environment_->root() / "runtime"; }

    void prepare(Fixture fixture)
    {
        switch (fixture) {
        case Fixture::None:
            break;
        case Fixture::LinkToFolder:
            fs::create_directory_symlink(folder(), link());
            break;
        case Fixture::LinkElsewhere:
            fs::create_directory_symlink(environment_->root() / "other", link());
            break;
        case Fixture::FolderOnLetter:
            fs::create_directory(link());
            break;
        case Fixture::FileOnLetter:
            std::ofstream(link()) << "not a link";
            break;
        case Fixture::OpenDrives:
            // Anyone could have swapped the link: it is not taken as the user's.
            fs::create_directory_symlink(folder(), link());
            fs::permissions(environment_->drivesFolder(), fs::perms::all);
            break;
        case Fixture::LinkIntoRuntime:
            fs::create_directories(runtimeFolder() / "作業");
            fs::create_directory_symlink(runtimeFolder() / "作業", link());
            break;
        }
    }

    static platform::SlotState stateOf(const QString &word)
    {
        for (int state = 0; state <= int(platform::SlotState::Live); ++state) {
            const auto candidate = platform::SlotState(state);
            if (word.toStdString() == platform::stateWord(candidate))
                return candidate;
        }
        return platform::SlotState::Unset;
    }

    // What a screen reader is told of a row besides its text.
    QString spokenDescription(int row) const
    {
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list());
        QAccessibleTableInterface *table = rows ? rows->tableInterface() : nullptr;
        QAccessibleInterface *cell = table ? table->cellAt(row, 0) : nullptr;
        return cell ? cell->text(QAccessible::Description) : QString();
    }

    QString state(int row) const { return list()->item(row)->data(Form3::StateRole).toString(); }

    void showForm()
    {
        form_ = new Form3;
        form_->Show();
    }

    windowing::ListBox *list() const
    {
        return form_->findChild<windowing::ListBox *>(QStringLiteral("List1"));
    }

    std::unique_ptr<TempEnvironment> environment_;
    std::unique_ptr<ScopedVariable> runtime_;
    std::unique_ptr<RecordedEnds> ends_;
    QPointer<Form3> form_;
};

SORVANE_WINDOWING_TEST_MAIN(SlotStatesTest)
#include "SlotStatesTest.moc"

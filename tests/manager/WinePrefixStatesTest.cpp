/*
 * Checks what a slot's row tells about the Wine prefixes named in the store: a tooltip line for
 * each prefix, and a marked icon when a live letter doesn't reach the programs in one of them.
 * init() lays out a drives folder with a live Y: and three prefixes that treat y: differently.
 * Each test then writes the store, shows the form and compares the row's tooltip or icon. The
 * prefix lines arrive after the form is shown, so tests that expect them wait first; later changes
 * on disk are picked up through ListRenewal().
 */
#include "manager/Form3.h"
#include "manager/SlotStateIcon.h"
#include "platform/drives/LoginReport.h"
#include "platform/windowing/ListBox.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/FolderEvents.h"
#include "tests/support/PrefixFolders.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <QtTest>
#include <filesystem>
#include <memory>

using testing_support::Listing;
using testing_support::TempEnvironment;
namespace fs = std::filesystem;

// With WinePrefixes set, a row's tooltip goes on with a line per prefix.
class WinePrefixStatesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        environment_ = std::make_unique<TempEnvironment>();
        ends_ = std::make_unique<testing_support::RecordedEnds>();
        fs::create_directories(folder());
        fs::create_directories(environment_->drivesFolder());
        // A restore ran at this login with every slot unset: the rows say nothing of it.
        platform::writeLoginReport({"t", std::vector<platform::LoginSlot>(10)});
        // The link makes Y: live in every test whose slot names that letter and this folder; no
        // link is made for X:.
        fs::create_directory_symlink(folder(), environment_->drivesFolder() / "Y:");
        const std::string ours = (environment_->drivesFolder() / "Y:").string();
        // One prefix for each case: y: leads to our link, y: leads somewhere else, and no y: at
        // all.
        testing_support::makePrefix(prefix("there"), with({{"y:", ours}}));
        testing_support::makePrefix(prefix("held"), with({{"y:", "/media/cdrom"}}));
        testing_support::makePrefix(prefix("missing"), with({}));
    }

    void cleanup()
    {
        // form_ is null when a test ends before showForm(), and deleting null does nothing. The
        // form goes before the environment whose folders it shows.
        delete form_.data();
        ends_.reset();
        environment_.reset();
    }

    void toolTipTellsEachPrefix()
    {
        // The letter is stored in lower case here, while the tooltip is expected to show it as Y:.
        environment_->writeStore("[Options]\nWinePrefixes=" + prefixList() + "\n[Drive]\n3=y\n" +
                                 "[Folder]\n3=" + folder().string() + "\n");
        showForm();
        const QString folderText = QString::fromStdString(folder().string());
        // The prefix lines follow the window's first paint.
        QTRY_COMPARE(list()->item(3)->toolTip(),
                     QStringLiteral("接続済み\nY: は「%1」を指しています\n"
                                    "Wine「%2」: Y: あり\n"
                                    "Wine「%3」: Y: はプレフィックス自身の項目が使っています\n"
                                    "Wine「%4」: Y: なし\n"
                                    "Wine「%5」: 使えないプレフィックスです（理由はシステムログ）\n"
                                    "Y: は Wine「%3」の Windows プログラムには届きません。"
                                    "別のドライブ名にすれば届きます")
                         .arg(folderText, path(prefix("there")), path(prefix("held")),
                              path(prefix("missing")), path(prefix("gone"))));
        // A slot without a letter gets no prefix lines, although the option is set.
        QCOMPARE(list()->item(0)->toolTip(),
                 QStringLiteral("未設定\nドライブ名が設定されていません"));
    }

    // Only a live letter that some prefix holds carries the mark and the line
    // that says another letter would reach it.
    void aLiveLetterHeldByAPrefixIsMarked()
    {
        const std::string data = folder().string();
        // Both slots name the same folder and differ only in the letter: Y has a link in the
        // drives folder and X has none, so slot 3 is live and slot 4 unmapped.
        environment_->writeStore("[Options]\nWinePrefixes=" + prefixList() +
                                 "\n[Drive]\n3=Y\n4=X\n[Folder]\n3=" + data + "\n4=" + data + "\n");
        showForm();
        // The wait is for the closing line, which needs the prefixes to have been read; the icon
        // is compared only after that.
        QTRY_VERIFY(list()->item(3)->toolTip().contains(QStringLiteral("届きません")));
        QCOMPARE(pictureOf(list()->item(3)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Live, SlotReach::NotEverywhere)));
        // Guards the comparison above: if the marked and the plain icon looked alike, it would
        // pass without any mark.
        QVERIFY(pictureOf(list()->item(3)->icon()) !=
                pictureOf(SlotStateIcon(platform::SlotState::Live)));
        // The mark changes the icon alone; the state word stays the plain one.
        QCOMPARE(list()->item(3)->data(Form3::StateRole).toString(), QStringLiteral("live"));
        // A screen reader reads the same words as the tooltip shows.
        QCOMPARE(list()->item(3)->data(Qt::AccessibleDescriptionRole).toString(),
                 list()->item(3)->toolTip());

        // x: is missing in every prefix, but X is not live: nothing to reach yet.
        QVERIFY(!list()->item(4)->toolTip().contains(QStringLiteral("届きません")));
        QCOMPARE(pictureOf(list()->item(4)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Unmapped)));

        // With the prefix's own entry gone, the letter reaches it and the mark goes.
        fs::remove(prefix("held") / "dosdevices/y:");
        // The prefix now has no y: at all, just like "missing". A letter that is merely absent
        // from a prefix doesn't earn the mark; one that is in use there does.
        form_->ListRenewal();
        QTRY_VERIFY(!list()->item(3)->toolTip().contains(QStringLiteral("届きません")));
        QCOMPARE(pictureOf(list()->item(3)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Live)));
    }

    // A rebuild of the list reads the store once, [Options] included, and each
    // prefix once for all its rows.
    void aRebuildReadsTheStoreAndEachPrefixOnce()
    {
        // Two slots with different letters ask about the same prefixes, so reading them once per
        // row would count 2 opens below instead of 1.
        environment_->writeStore("[Options]\nWinePrefixes=" + prefixList() + "\n[Drive]\n3=y\n" +
                                 "5=x\n[Folder]\n3=" + folder().string() +
                                 "\n5=" + folder().string() + "\n");
        showForm();
        // Waits until the first showing has read the prefixes; had the watch begun earlier, those
        // opens would be counted along with the rebuild's.
        QTRY_VERIFY(list()->item(5)->toolTip().contains(path(prefix("missing"))));
        testing_support::FolderEvents events(
            {environment_->windowsDirectory(), prefix("there"), prefix("held")});
        form_->ListRenewal();
        // Counted straight after ListRenewal(), with no wait between, so the reading has to happen
        // within that call.
        QCOMPARE(events.opens(environment_->storePath()), 1);
        QCOMPARE(events.opens(prefix("there") / "dosdevices"), 1);
        QCOMPARE(events.opens(prefix("held") / "dosdevices"), 1);
        QVERIFY(list()->item(5)->toolTip().contains(path(prefix("missing"))));
    }

    // A Flatpak bottle's letter leads to the folder itself; while the sandbox
    // may not read it, the row is marked and says the command that shares it.
    void aFlatpakBottleThatCannotReadTheFolderIsMarked()
    {
        const fs::path home = environment_->root() / "home";
        // The application's id stands only in this path until the override file is written, and
        // the tooltip is expected to name it.
        const fs::path bottle = home / ".var/app/com.usebottles.bottles/data/bottles/bottles/b";
        const fs::path flatpak = environment_->root() / "flatpak";
        const testing_support::ScopedVariable homeVariable("HOME", home.string());
        // Flatpak's system and user folders point into the temporary root, so overrides on the
        // machine running the test don't decide the result. The variables are locals and go out of
        // scope before cleanup() deletes the form.
        const testing_support::ScopedVariable system("FLATPAK_SYSTEM_DIR",
                                                     (flatpak / "system").string());
        const testing_support::ScopedVariable user("FLATPAK_USER_DIR", (flatpak / "user").string());
        const std::string data = folder().string();
        // The entry leads to the folder directly instead of through the drives folder's link, and
        // its closing "/." still counts as the slot's folder.
        testing_support::makePrefix(bottle, with({{"y:", data + "/."}}));
        environment_->writeStore("[Options]\nWinePrefixes=" + bottle.string() +
                                 "\n[Drive]\n3=Y\n[Folder]\n3=" + data + "\n");
        showForm();
        const QString unshared =
            QStringLiteral("接続済み\nY: は「%1」を指しています\n"
                           "Wine「%2」: Y: あり\n"
                           "Flatpak「com.usebottles.bottles」はフォルダ「%1」を読めないので、"
                           "その中の Windows プログラムには届きません。共有するには: flatpak "
                           "override --user --filesystem=%1 com.usebottles.bottles")
                .arg(QString::fromStdString(data), path(bottle));
        QTRY_COMPARE(list()->item(3)->toolTip(), unshared);
        // The same mark as for a letter held by a prefix: the letter exists there, but the
        // sandboxed programs can't read what is behind it.
        QCOMPARE(pictureOf(list()->item(3)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Live, SlotReach::NotEverywhere)));

        fs::create_directories(flatpak / "system/overrides");
        // The share is granted in the system overrides, although the tooltip proposes a user one:
        // either place has to count.
        testing_support::writeFile(flatpak / "system/overrides/com.usebottles.bottles",
                                   "[Context]\nfilesystems=" + data + "\n");
        form_->ListRenewal();
        QTRY_COMPARE(list()->item(3)->toolTip(),
                     QStringLiteral("接続済み\nY: は「%1」を指しています\nWine「%2」: Y: あり")
                         .arg(QString::fromStdString(data), path(bottle)));
        QCOMPARE(pictureOf(list()->item(3)->icon()),
                 pictureOf(SlotStateIcon(platform::SlotState::Live)));
    }

    void noLinesWithoutTheOption()
    {
        // The prefixes from init() are on disk here too; without WinePrefixes in the store the
        // tooltip ends after the state and its reason.
        environment_->writeStore("[Drive]\n3=Y\n[Folder]\n3=" + folder().string() + "\n");
        showForm();
        QCOMPARE(list()->item(3)->toolTip(), QStringLiteral("接続済み\nY: は「%1」を指しています")
                                                 .arg(QString::fromStdString(folder().string())));
    }

private:
    fs::path folder() const { return environment_->root() / "data"; }
    fs::path prefix(const char *name) const { return environment_->root() / "prefixes" / name; }
    static QString path(const fs::path &path) { return QString::fromStdString(path.string()); }
    static QImage pictureOf(const QIcon &icon)
    {
        // One size and one pixel format for every icon, so that comparing two images compares
        // their pixels.
        return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    std::string prefixList() const
    {
        // The tooltip lists the prefixes in this order. "gone" is never created, which makes it
        // the unusable one, unlike "missing", which exists but lacks the letter.
        return prefix("there").string() + ";" + prefix("held").string() + ";" +
               prefix("missing").string() + ";" + prefix("gone").string();
    }

    static Listing with(const Listing &more)
    {
        // The extra entries join those of a fresh prefix, so with({}) gives a usable prefix
        // without y: or x: of ours.
        Listing entries = testing_support::freshEntries();
        entries.insert(more.begin(), more.end());
        return entries;
    }

    void showForm()
    {
        // Call this after writeStore(), since the rows are built from the store; a store or prefix
        // changed later needs ListRenewal().
        form_ = new Form3;
        form_->Show();
    }

    windowing::ListBox *list() const
    {
        return form_->findChild<windowing::ListBox *>(QStringLiteral("List1"));
    }

    std::unique_ptr<TempEnvironment> environment_;
    std::unique_ptr<testing_support::RecordedEnds> ends_;
    // A QPointer turns null when the form is deleted elsewhere, so cleanup() can't delete it
    // twice.
    QPointer<Form3> form_;
};

SORVANE_WINDOWING_TEST_MAIN(WinePrefixStatesTest)
#include "WinePrefixStatesTest.moc"

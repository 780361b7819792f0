/*
 * Drives a DirListBox over a real folder tree that init builds before each test and cleanup
 * removes after it. A test sets the current folder first and then makes the list, because the list
 * opens on the folder that is current at that moment. Rows are found by the path stored in them,
 * not by their text, which may be shortened or altered for display. The tests then open entries by
 * mouse, by key or through setPath, and check Path() and the rows that are left.
 */
#include "platform/windowing/DirListBox.h"
#include "platform/PlatformError.h"
#include "tests/platform/drives/ControlledDrives.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/TempEnvironment.h"

#include <QTest>
#include <filesystem>

using testing_support::ControlledDrives;
using testing_support::CurrentFolder;
using testing_support::TempEnvironment;
using windowing::DirListBox;

namespace {

// The path is stored as a byte array because file names need not be valid text; going through a
// QString would lose such bytes.
std::string pathOf(const QListWidgetItem *entry)
{
    return entry->data(Qt::UserRole).toByteArray().toStdString();
}

// Returns nullptr when no row has this path, which some tests use to show that a folder is not
// listed. The list owns the item, so tests look it up again after opening another folder.
QListWidgetItem *entryFor(const DirListBox &list, const std::string &path)
{
    for (int row = 0; row < list.count(); ++row) {
        if (pathOf(list.item(row)) == path)
            return list.item(row);
    }
    return nullptr;
}

void click(DirListBox &list, QListWidgetItem *entry)
{
    // Must come before the rectangle is taken: visualItemRect is relative to the viewport, and the
    // centre of a row scrolled out of view would lie outside it.
    list.scrollToItem(entry);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(entry).center());
}

// A double click as a user makes it: the first click, then the second. QTest's
// double click alone is not taken as one by a window that had no click yet.
void doubleClick(DirListBox &list, QListWidgetItem *entry)
{
    // The entry is still valid for the second click because a single click only highlights and
    // leaves the rows in place.
    click(list, entry);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(entry).center());
}

} // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which it calls around every
// one of them.
class DirListBoxTest : public QObject
{
    Q_OBJECT

private:
    // Has to be declared before home_, which is initialised from its root.
    TempEnvironment environment_;
    std::filesystem::path home_ = environment_.root() / "home";

private slots:
    void init()
    {
        // create_directories makes parents too, so .local and beta gain a subfolder that must not
        // show up while home_ is open.
        for (const char *name : {"beta", "Alpha", "gamma 2", ".config", ".wine", ".local/share",
                                 "..dots", "beta/inner"})
            std::filesystem::create_directories(home_ / name);
        testing_support::writeFile(home_ / "notes.txt", "not a folder");
        // A link to a folder is listed like a folder. The next one points to a name that does not
        // exist and must be left out, as must the plain file above.
        std::filesystem::create_directory_symlink(home_ / "beta", home_ / "link to beta");
        std::filesystem::create_directory_symlink(home_ / "gone", home_ / "broken");
    }

    // Tests add and delete folders, so the next one needs a fresh tree.
    void cleanup() { std::filesystem::remove_all(home_); }

    // The dot folders come after the others, each group sorted on its own.
    void showsTheChainThenTheSortedSubfoldersDotFoldersLast()
    {
        CurrentFolder current(home_);
        DirListBox list;

        QCOMPARE(list.Path(), home_.string());
        std::vector<std::string> expected;
        // Builds the chain from home_ upwards by inserting at the front, so /a/home gives /, /a,
        // /a/home. The check for the root ends the loop, since the root is its own parent.
        for (std::filesystem::path step = home_;; step = step.parent_path()) {
            expected.insert(expected.begin(), step.string());
            if (step == step.root_path())
                break;
        }
        // "..dots" counts as an ordinary dot folder in spite of its two dots, and it sorts before
        // .config because a dot comes before a letter.
        for (const char *name :
             {"Alpha", "beta", "gamma 2", "link to beta", "..dots", ".config", ".local", ".wine"})
            expected.push_back((home_ / name).string());
        std::vector<std::string> shown;
        for (int row = 0; row < list.count(); ++row)
            shown.push_back(pathOf(list.item(row)));
        QCOMPARE(shown, expected);
        QCOMPARE(list.item(0)->text(), QString("/"));
        QCOMPARE(pathOf(list.currentItem()), home_.string());
    }

    void namesThatAreNotTextShowOnOneLineAndOpenAsTheirBytes()
    {
        // The byte E9 alone is not valid UTF-8, so the row shows U+FFFD in its place. Opening it
        // must still use the real byte, which the last check proves.
        const std::filesystem::path latin1 = home_ / "caf\xE9";
        const std::filesystem::path lineBreak = home_ / "line\nbreak";
        std::filesystem::create_directories(latin1);
        std::filesystem::create_directories(lineBreak);
        CurrentFolder current(home_);
        DirListBox list;

        QListWidgetItem *latin1Entry = entryFor(list, latin1.string());
        QListWidgetItem *lineBreakEntry = entryFor(list, lineBreak.string());
        QVERIFY(latin1Entry && lineBreakEntry);
        QVERIFY(latin1Entry->text().endsWith(QStringLiteral("caf\uFFFD")));
        QVERIFY(lineBreakEntry->text().endsWith(QStringLiteral("line↵break")));
        doubleClick(list, latin1Entry);
        QCOMPARE(list.Path(), latin1.string());
    }

    void aClickOnlyHighlightsAndADoubleClickOpens()
    {
        CurrentFolder current(home_);
        DirListBox list;
        list.resize(400, 2000);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        click(list, entryFor(list, (home_ / "beta").string()));
        QCOMPARE(list.Path(), home_.string());

        doubleClick(list, entryFor(list, (home_ / "beta").string()));
        QCOMPARE(list.Path(), (home_ / "beta").string());
        // The rows now belong to beta: its subfolder is there and its former neighbour is gone.
        QVERIFY(entryFor(list, (home_ / "beta" / "inner").string()));
        QVERIFY(!entryFor(list, (home_ / "Alpha").string()));
    }

    void enterOpensTheHighlightedEntry()
    {
        CurrentFolder current(home_);
        DirListBox list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        list.setCurrentItem(entryFor(list, (home_ / "gamma 2").string()));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(list.Path(), (home_ / "gamma 2").string());

        // Goes back up through the row of a parent folder. Qt has separate codes for the main
        // Return key and the Enter key of the keypad, so both are tried.
        list.setCurrentItem(entryFor(list, home_.string()));
        QTest::keyClick(&list, Qt::Key_Enter);
        QCOMPARE(list.Path(), home_.string());
    }

    void aDotFolderOpensLikeAnyOther()
    {
        CurrentFolder current(home_);
        DirListBox list;
        list.resize(400, 2000);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        doubleClick(list, entryFor(list, (home_ / ".local").string()));
        QCOMPARE(list.Path(), (home_ / ".local").string());
        // This row exists only once .local has been opened.
        doubleClick(list, entryFor(list, (home_ / ".local" / "share").string()));
        QCOMPARE(list.Path(), (home_ / ".local" / "share").string());
        QCOMPARE(list.currentItem()->text().trimmed(), QStringLiteral("share"));
    }

    void theRootKeepsItsSeparator()
    {
        CurrentFolder current(home_);
        DirListBox list;
        list.resize(400, 2000);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        doubleClick(list, list.item(0));
        // The path must stay "/" and not become empty, as it would if a closing separator were
        // always cut off.
        QCOMPARE(list.Path(), std::string("/"));
    }

    void aFolderGoneSinceListedIsNotOpened()
    {
        CurrentFolder current(home_);
        DirListBox list;
        list.resize(400, 2000);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        // The list is not told of this, so the row is still there to be clicked.
        std::filesystem::remove(home_ / "Alpha");
        doubleClick(list, entryFor(list, (home_ / "Alpha").string()));
        QCOMPARE(list.Path(), home_.string());
    }

    void aDriveOpensItsCurrentFolder()
    {
        const std::string usb = (environment_.root() / "usb").string();
        std::filesystem::create_directories(std::filesystem::path(usb) / "photos");
        // home_ counts as a drive of its own here, and the current folder lies inside it. So
        // setPath on home_ opens beta, while usb and "/" open at their top: beta lies below "/"
        // too, but belongs to the closer drive.
        ControlledDrives drives({"/", home_.string(), usb});
        CurrentFolder current(home_ / "beta");
        DirListBox list;

        list.setPath(usb);
        QCOMPARE(list.Path(), usb);
        list.setPath(home_.string());
        QCOMPARE(list.Path(), (home_ / "beta").string());
        list.setPath("/");
        QCOMPARE(list.Path(), std::string("/"));
    }

    void aDriveNotReadyKeepsTheOpenFolder()
    {
        // Listed as a drive but never created, like a drive without a disk in it. After the error
        // the path and the rows must be as before, so setPath may not clear the list until the
        // folder is known to open.
        const std::string missing = (environment_.root() / "no medium").string();
        ControlledDrives drives({"/", missing});
        CurrentFolder current(home_);
        DirListBox list;
        const int rows = list.count();

        QVERIFY_THROWS_EXCEPTION(platform::Error, list.setPath(missing));
        QCOMPARE(list.Path(), home_.string());
        QCOMPARE(list.count(), rows);
    }
};

// Supplies main with the application object that widgets need. The .moc file has to be included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(DirListBoxTest)
#include "DirListBoxTest.moc"

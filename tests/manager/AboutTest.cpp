/*
 * Tests the about box from outside: its colours, layout, focus order, the ways it closes, and
 * which program its system information button starts. The box comes from the shared
 * frmAbout::Instance(), so cleanup() unloads it and forces its deletion before the next test or
 * data row. Several tests replace state of the whole process, such as the palette, the program
 * starter, the program ender, PATH or the current folder. They restore it through scoped objects
 * or by hand, and by hand before the comparisons, because a failed QCOMPARE returns at once. Slots
 * ending in _data supply the rows for the test of the same name.
 */
#include "manager/Form3.h"
#include "manager/ProgramIcon.h"
#include "manager/frmAbout.h"
#include "platform/FileExists.h"
#include "platform/PlatformError.h"
#include "platform/programs/ProgramStart.h"
#include "platform/registry/Registry.h"
#include "platform/windowing/AppInfo.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/ProgramEnd.h"
#include "platform/windowing/Twips.h"
#include "tests/platform/windowing/WindowingSeams.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace Qt::StringLiterals;
using testing_support::StartedProgram;
using testing_support::TempEnvironment;

namespace {

// Records the started programs; like the real start, a line that names no file
// fails with platform::Error.
class RecordedToolStarts
{
public:
    // Installs a starter that captures `this`, so the recorder must stay at one address and
    // outlive every start made while it is installed.
    RecordedToolStarts()
        : previous_(platform::setProgramStarter(
              [this](std::string_view line, platform::WindowStyle style) {
                  // The whole line is taken as one file name and not split at blanks, so "/x/my
                  // tools/hardinfo" passes if that file exists. A relative line depends on the
                  // process's current folder.
                  if (!platform::fileExists(line))
                      throw platform::Error("no program " + std::string(line));
                  // Reached only for a file that exists: a failed start throws above and leaves no
                  // record.
                  starts_.push_back({std::string(line), style});
              }))
    {}
    // Puts back the starter found at construction. Nested recorders must therefore end in the
    // reverse order of their creation.
    ~RecordedToolStarts() { platform::setProgramStarter(previous_); }
    // A copy would put the previous starter back a second time, while the installed lambda still
    // pointed at the first object.
    RecordedToolStarts(const RecordedToolStarts &) = delete;
    RecordedToolStarts &operator=(const RecordedToolStarts &) = delete;

    const std::vector<StartedProgram> &starts() const { return starts_; }

private:
    // Declared before previous_, whose initializer installs the lambda, so the list already exists
    // when the first start can arrive.
    std::vector<StartedProgram> starts_;
    platform::ProgramStarter previous_;
};

// Compared character by character with the message shown, so the half-width katakana matter.
const QString Unavailable = QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません");

// Finds a descendant by object name and type. A missing one ends the whole test program through
// qFatal instead of failing one test, so callers may use the result without a null check.
template <typename T> T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QString text(QWidget &about, const char *label)
{
    return child<QLabel>(about, label)->text();
}

// Counts visible boxes only: one that is unloaded and hidden but still waiting for its deletion
// does not count.
int aboutBoxes()
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<frmAbout *>(window) && window->isVisible())
            ++count;
    return count;
}

// Creates the missing parent folders too, and gives the file its owner's execute permission so
// that it can pass for a program.
void makeProgram(const std::filesystem::path &path)
{
    std::filesystem::create_directories(path.parent_path());
    testing_support::writeFile(path, "#!/bin/sh\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A program path in `root` exactly as long as GetKeyValue's buffer.
std::string fullBufferPath(const std::filesystem::path &root)
{
    // Works in bytes. With a 20-byte start path and the 9 bytes of "/hardinfo", 995 bytes remain;
    // eight rounds of 101 leave 187, which the last folder fills with a slash and 186 letters. The
    // sum is 20 + 808 + 187 + 9 = 1024. The root must be short enough to leave room, since the
    // sizes are unsigned.
    constexpr std::size_t BufferSize = 1024;
    const std::string program = "/hardinfo";
    std::string path = (root / "long").string();
    // Folder names stay well below the longest name a filesystem allows.
    while (BufferSize - program.size() - path.size() > 201)
        path += "/" + std::string(100, 'd');
    path += "/" + std::string(BufferSize - program.size() - path.size() - 1, 'd');
    return path + program;
}

// The UTF-8 bytes of `text` as a registry byte list: "2f,74,...".
QString byteList(const QString &text)
{
    QStringList bytes;
    // The cast keeps bytes from 0x80 up positive where char is signed; the field width of 2 turns
    // 0x0a into "0a" and not "a".
    for (const char byte : text.toUtf8())
        bytes << QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QChar(u'0'));
    return bytes.join(u',');
}

// Lets the unloaded forms delete themselves.
void settle()
{
    // Sends only the pending deletions, for all objects, and leaves other posted events alone.
    // Tests use it because a form is still there after Unload() until its deferred deletion is
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test calls the private slots itself: for a test with a _data slot once per row, with
// cleanup() after each run.
class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a failed test as well, so a box left open by an early return does not reach the
    // next one. Unload() has to come first, since settle() can only deliver a deletion that has
    // been posted.
    void cleanup()
    {
        if (frmAbout *about = frmAbout::Instance().loaded())
            about->Unload();
        settle();
    }

    // The box takes the palette as the other windows do: its face, the labels'
    // text (black in a light palette) and the buttons. The separator is etched
    // in grey and white on a light face, a shade darker and lighter than a dark
    // one on it.
    void followsThePalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("grey");
        QTest::addColumn<QColor>("white");
        QPalette light = QApplication::style()->standardPalette();
        // This constructor takes the button colour first and the window colour second, so the two
        // differ and a mix-up of the roles would show.
        QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2e, 0x32));
        dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
        dark.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
        QTest::newRow("light") << light << QColor(128, 128, 128) << QColor(Qt::white);
        // The factor 160 scales the brightness by 1.6: the face's value of 50 (0x32) becomes about
        // 31 for the dark line and 80 for the light one.
        const QColor darkFace = dark.color(QPalette::Window);
        QTest::newRow("dark") << dark << darkFace.darker(160) << darkFace.lighter(160);
    }

    void followsThePalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(QColor, grey);
        QFETCH(QColor, white);
        // Everything is read into locals while the test palette is set and compared only after the
        // old one is back. A comparison that failed in between would leave the palette changed for
        // the tests that follow.
        const QPalette previous = QApplication::palette();
        QApplication::setPalette(palette);
        frmAbout &about = frmAbout::Instance().Show();
        const QImage picture = about.grab().toImage();
        const QColor face = palette.color(QPalette::Window);
        const QColor text = palette.color(QPalette::WindowText);
        // The separator's lines carry their colour in their own Window role, so it can be read
        // without looking for pixels.
        const QColor lineGrey = child<QWidget>(about, "Line1_1")->palette().color(QPalette::Window);
        const QColor lineWhite =
            child<QWidget>(about, "Line1_0")->palette().color(QPalette::Window);
        const QColor button = child<QPushButton>(about, "cmdOK")->palette().color(QPalette::Button);
        QList<QColor> labels;
        for (const char *label : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"})
            labels << child<QLabel>(about, label)->palette().color(QPalette::WindowText);
        QApplication::setPalette(previous);

        // A point on the bare face, left of and above the first control, which begins at 240
        // twips.
        QCOMPARE(picture.pixelColor(4, 4), face);
        // A list of four equal colours checks the four labels in one comparison.
        QCOMPARE(labels, QList<QColor>(4, text));
        QCOMPARE(button, palette.color(QPalette::Button));
        QCOMPARE(lineGrey, grey);
        QCOMPARE(lineWhite, white);
        if (palette.color(QPalette::Window).lightness() >= 128)
            QCOMPARE(text, QColor(Qt::black));
    }

    // Turned dark while open, the box is etched anew.
    void aNewPaletteEtchesTheSeparatorAnew()
    {
        // The box is shown before the palette changes, so this covers the update of an open
        // window, while followsThePalette() covers one opened under the palette.
        frmAbout &about = frmAbout::Instance().Show();
        const QPalette previous = QApplication::palette();
        const QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2e, 0x32));
        // Qt hands a new palette to the open windows in posted events.
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        const QColor lineWhite =
            child<QWidget>(about, "Line1_0")->palette().color(QPalette::Window);
        QApplication::setPalette(previous);
        // Delivers the restored palette as well. The last comparison then sees the line turn white
        // again, which requires that the test began with a light palette.
        QCoreApplication::processEvents();
        QCOMPARE(lineWhite, dark.color(QPalette::Window).lighter(160));
        QCOMPARE(child<QWidget>(about, "Line1_0")->palette().color(QPalette::Window),
                 QColor(Qt::white));
    }

    void showsTheTitleVersionAndNotices()
    {
        frmAbout &about = frmAbout::Instance().Show();
        QCOMPARE(about.windowTitle(), QStringLiteral("Sorvaneのﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(text(about, "lblVersion"), QStringLiteral("Version 1.0.3"));
        QCOMPARE(text(about, "lblTitle"), QStringLiteral("Sorvane"));
        const QStringList description = text(about, "lblDescription").split(u'\n');
        // Stops the test here if there are fewer lines, so the indexing below stays in range.
        QCOMPARE(description.size(), 3);
        QVERIFY(description[0].contains(QStringLiteral("the Sorvane authors")));
        QVERIFY(description[1].contains(QStringLiteral("フリーウェア")));
        QVERIFY(text(about, "lblDisclaimer").contains(QStringLiteral("the Sorvane authors")));
        QCOMPARE(child<QPushButton>(about, "cmdOK")->text(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(about, "cmdSysInfo")->text(),
                 QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
        // Asks the window for its focus child, which is set even if the desktop has not yet made
        // the window active.
        QCOMPARE(about.focusWidget(), child<QPushButton>(about, "cmdOK"));

        const QFont title = child<QLabel>(about, "lblTitle")->font();
        // Reads the family asked for, not the font the system finally picks; value(0) gives an
        // empty string if there is none.
        QCOMPARE(title.families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(title.pointSizeF(), 18.0);
        QVERIFY(title.bold());
    }

    // Each row's name is also the object name that the test looks up. Places are given in twips,
    // 15 to a pixel: the picture's 240 and 540 become a 36-pixel square at (16, 16).
    void controlsSitAtTheirPlaces_data()
    {
        using windowing::rectFromTwips;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("picIcon") << "picIcon" << rectFromTwips(240, 240, 540, 540);
        QTest::newRow("lblTitle") << "lblTitle" << rectFromTwips(1050, 240, 3885, 480);
        QTest::newRow("lblVersion") << "lblVersion" << rectFromTwips(1050, 780, 3885, 225);
        QTest::newRow("lblDescription")
            << "lblDescription" << rectFromTwips(1050, 1125, 3885, 1170);
        QTest::newRow("lblDisclaimer") << "lblDisclaimer" << rectFromTwips(240, 2640, 3870, 825);
        QTest::newRow("cmdOK") << "cmdOK" << rectFromTwips(4260, 2625, 1310, 345);
        QTest::newRow("cmdSysInfo") << "cmdSysInfo" << rectFromTwips(4260, 3075, 1310, 345);
        // The etched separator: a grey pixel row with a white one twice as thick below it.
        QTest::newRow("Line1_1") << "Line1_1" << QRect(6, 163, 371, 1);
        QTest::newRow("Line1_0") << "Line1_0" << QRect(7, 164, 370, 2);
    }

    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        frmAbout &about = frmAbout::Instance().Show();
        QCOMPARE(about.size(), QSize(382, 237));
        // Geometry is relative to the parent widget, so the expected places hold wherever the
        // desktop puts the window.
        QCOMPARE(child<QWidget>(about, qPrintable(name))->geometry(), place);
    }

    // The picture box is as large as its picture and its border, the picture
    // inside the border.
    void thePictureSitsInsideItsBorder()
    {
        frmAbout &about = frmAbout::Instance().Show();
        QWidget *box = child<QWidget>(about, "picIcon");
        const QImage shown = box->grab().toImage();
        // Images of different formats do not compare equal, so the icon is brought to the format
        // of the grabbed picture first.
        QImage expected = ProgramIcon().pixmap(32).toImage().convertToFormat(shown.format());
        QImage inner(32, 32, shown.format());
        // The icon is drawn over the face colour because its transparent parts let the box's
        // background through.
        inner.fill(about.palette().color(QPalette::Window));
        QPainter painter(&inner);
        painter.drawImage(0, 0, expected);
        // Ends the painting before the image is compared.
        painter.end();
        // Two pixels of border on each side of the 32-pixel picture make 36, so the picture starts
        // at (2, 2) and the last row and column are number 35.
        QCOMPARE(shown.copy(2, 2, 32, 32), inner);
        // The sunken border: darker above and on the left than below and on the right.
        QVERIFY(qGray(shown.pixel(0, 18)) < qGray(shown.pixel(35, 18)));
        QVERIFY(qGray(shown.pixel(18, 0)) < qGray(shown.pixel(18, 35)));
    }

    void tabGoesFromOkThroughThePictureToTheSysInfoButton()
    {
        frmAbout &about = frmAbout::Instance().Show();
        // QApplication::focusWidget() is null until one of the application's windows is active, so
        // the key presses below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(about, "cmdOK"));
        // Each key goes to the widget that has the focus by then, so the loop walks the real tab
        // chain. Its last step shows that the chain closes at cmdOK.
        for (const char *name : {"picIcon", "cmdSysInfo", "cmdOK"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(about, name));
        }
        // From cmdOK the way back wraps round to the last control in the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(about, "cmdSysInfo"));
        for (const char *label : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"})
            QCOMPARE(child<QWidget>(about, label)->focusPolicy(), Qt::NoFocus);
    }

    // With the focus the picture's border takes the highlight colour; Space does
    // nothing there, and Enter still presses the default button, OK.
    void thePictureShowsTheFocusAndHasNoActionOfItsOwn()
    {
        testing_support::AnsweredQuestions messages(windowing::AnswerOk);
        RecordedToolStarts starts;
        // A guarded pointer, because Enter unloads the form further down and its deletion follows.
        QPointer<frmAbout> about = &frmAbout::Instance().Show();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QWidget *box = child<QWidget>(*about, "picIcon");
        const QColor highlight = box->palette().color(QPalette::Highlight);
        // Makes sure the border is not in the highlight colour already, or the check after Tab
        // would prove nothing.
        QVERIFY(box->grab().toImage().pixelColor(0, 18) != highlight);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        const QImage focused = box->grab().toImage();
        // Points on all four sides, near the middle and away from the corners; columns 0 and 1
        // together show that the full border width changes colour.
        for (const QPoint edge :
             {QPoint(0, 18), QPoint(1, 18), QPoint(35, 18), QPoint(18, 0), QPoint(18, 34)})
            QCOMPARE(focused.pixelColor(edge), highlight);

        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(about->isVisible());
        QVERIFY(messages.asked().isEmpty());
        QVERIFY(starts.starts().empty());
        // Sent to the picture itself, so the key has to travel on to the window's default button.
        QTest::keyClick(box, Qt::Key_Return);
        // The form can still be asked here, since its deletion waits for settle() in cleanup().
        QVERIFY(about->isUnloaded());
        QVERIFY(messages.asked().isEmpty());
        QVERIFY(starts.starts().empty());
    }

    void theMenuItemShowsOneAboutBoxBesideTheMainWindow()
    {
        TempEnvironment environment;
        // Guarded, since closing the main window may delete it before the end of the test.
        const QPointer<Form3> main = new Form3;
        main->Show();
        QAction *item = main->findChild<QAction *>(QStringLiteral("mnuabout"));
        QVERIFY(item);
        item->trigger();
        frmAbout *first = frmAbout::Instance().loaded();
        QVERIFY(first);
        item->trigger();
        item->trigger();
        // The same pointer shows that the later triggers reused the loaded box; the count below
        // shows that no second one is visible.
        QCOMPARE(frmAbout::Instance().loaded(), first);
        QCOMPARE(aboutBoxes(), 1);
        QVERIFY(main->isVisible());
        QVERIFY(!main->isUnloaded());

        // Answered OK, the exit question ends the program, the about box with it.
        testing_support::AnsweredQuestions answers(windowing::AnswerOk);
        // Stays empty unless the ender is called, which tells an end with status 0 from no end at
        // all.
        std::optional<int> ended;
        // The replacement only notes the status and returns, so the test process outlives the
        // program's end.
        const windowing::ProgramEnder previous =
            windowing::setProgramEnder([&](int status) { ended = status; });
        main->close();
        windowing::setProgramEnder(previous);
        QCOMPARE(ended, std::optional<int>(0));
        QCOMPARE(aboutBoxes(), 0);
        // If the window still exists, its deletion is only posted here; settle() in cleanup()
        // carries it out.
        if (main)
            main->deleteLater();
    }

    void theUnavailableMessageGivesTheKeyboardBackToTheAboutBox()
    {
        TempEnvironment environment;
        // PATH names only the test's own root folder, where no tool has been put, so the button
        // has to end in the message.
        const testing_support::ScopedVariable path("PATH", environment.root().string());
        const QPointer<Form3> main = new Form3;
        main->Show();
        frmAbout &about = frmAbout::Instance().Show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        auto *sysInfo = child<QPushButton>(about, "cmdSysInfo");
        sysInfo->setFocus();

        QWidget *owner = nullptr;
        QString shown;
        // Queued before the key press, because the message box blocks inside keyClick() below. The
        // timer fires in the box's own event loop, notes its owner and text, and closes it. A
        // QVERIFY in here leaves only the lambda, so the values are compared afterwards.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            owner = box->parentWidget();
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(sysInfo, Qt::Key_Space);
        QCOMPARE(shown, Unavailable);
        // The main window is open too; a message owned by that one would hand the keyboard back to
        // the wrong window.
        QCOMPARE(owner, &about);
        // The desktop returns the activation in its own time, so this polls instead of comparing
        // once.
        QTRY_COMPARE(QApplication::activeWindow(), &about);
        QCOMPARE(QApplication::focusWidget(), sysInfo);
        about.Unload();
        // data() is null if the window has been deleted already, and deleting null does nothing.
        delete main.data();
    }

    void unloads_data()
    {
        // The numbers are the case labels of the switch in unloads(); a new row needs a case
        // there.
        QTest::addColumn<int>("way");
        QTest::newRow("OK") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("close box") << 3;
        QTest::newRow("Esc with the focus on cmdSysInfo") << 4;
    }

    void unloads()
    {
        QFETCH(int, way);
        testing_support::AnsweredQuestions messages(windowing::AnswerOk);
        // Turns null when the form is really deleted, which the check after settle() relies on.
        QPointer<frmAbout> about = &frmAbout::Instance().Show();
        switch (way) {
        case 0:
            QTest::mouseClick(child<QPushButton>(*about, "cmdOK"), Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(about->focusWidget(), Qt::Key_Return);
            break;
        case 2:
            QTest::keyClick(about->focusWidget(), Qt::Key_Escape);
            break;
        case 3:
            about->close();
            break;
        case 4:
            // Moves the focus off cmdOK to show that Esc closes the box from another button too.
            child<QPushButton>(*about, "cmdSysInfo")->setFocus();
            QTest::keyClick(child<QPushButton>(*about, "cmdSysInfo"), Qt::Key_Escape);
            break;
        }
        // First the form is unloaded and hidden but still exists; only after settle() are the
        // object gone and loaded() null.
        QVERIFY(about->isUnloaded());
        QVERIFY(!about->isVisible());
        settle();
        QVERIFY(!about);
        QCOMPARE(frmAbout::Instance().loaded(), nullptr);
        QVERIFY(messages.asked().isEmpty());

        // The next show loads a fresh box and sets its texts again.
        frmAbout &again = frmAbout::Instance().Show();
        QCOMPARE(text(again, "lblVersion"), QStringLiteral("Version 1.0.3"));
    }

    void startsTheSystemInformationTool_data()
    {
        // "%1" stands for the test's temporary folder, "%2" for a program path in it
        // exactly 1024 bytes long and "%2hex" for its bytes in a registry byte list.
        QTest::addColumn<QString>("registry");
        // The programs to create beforehand and the command lines expected to start. An empty
        // `started` means that the unavailable message is expected instead.
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QStringList>("started");

        // Lies in the folder that the test puts on PATH, so it is also what the search finds when
        // there is no registry file.
        const QString tool = QStringLiteral("%1/tools/hardinfo");
        const QString msinfo = QStringLiteral("%1/msinfo/MSINFO32.EXE");
        const QString header = QStringLiteral("REGEDIT4\n");
        const QString pathKey =
            QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n");
        const QString location = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared "
                                                "Tools Location]\n\"MSINFO\"=\"%1/msinfo\"\n");
        // A slash and 1024 letters make 1025 bytes, one more than the limit.
        const QString longString =
            QStringLiteral("\"PATH\"=\"/") + QString(1024, u'x') + QStringLiteral("\"\n");

        // Both candidates exist, so a start of the second one would show up in the recorded lines.
        QTest::newRow("PATH names a program: no second lookup")
            << header + pathKey + "\"PATH\"=\"" + tool + "\"\n" + location
            << QStringList{tool, msinfo} << QStringList{tool};
        QTest::newRow("PATH names a program in a folder with a blank")
            << header + pathKey + "\"PATH\"=\"%1/my tools/hardinfo\"\n"
            << QStringList{QStringLiteral("%1/my tools/hardinfo")}
            << QStringList{QStringLiteral("%1/my tools/hardinfo")};
        // MSINFO32.EXE exists and its folder is registered, yet it must not start: a PATH value
        // that was read settles the matter even if its file is missing.
        QTest::newRow("PATH names a missing file: message, no second lookup")
            << header + pathKey + "\"PATH\"=\"%1/gone/hardinfo\"\n" + location
            << QStringList{msinfo} << QStringList{};
        QTest::newRow("no PATH, the MSINFO folder holds the tool")
            << header + location << QStringList{msinfo} << QStringList{msinfo};
        QTest::newRow("the MSINFO folder lacks the tool")
            << header + location << QStringList{} << QStringList{};
        // The program is there, but no value leads to it.
        QTest::newRow("neither value") << header + pathKey << QStringList{msinfo} << QStringList{};
        QTest::newRow("PATH of another type counts as the empty text: no second lookup")
            << header + pathKey + "\"PATH\"=hex:41,00\n" + location << QStringList{msinfo}
            << QStringList{};
        // 0x2a is 42, which gives the relative line "42/MSINFO32.EXE". It names a file only
        // because the test makes its root the current folder.
        QTest::newRow("a number reads as its decimal digits")
            << header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n"
                        "\"MSINFO\"=dword:0000002a\n"
            << QStringList{QStringLiteral("%1/42/MSINFO32.EXE")}
            << QStringList{QStringLiteral("42/MSINFO32.EXE")};
        // Unlike a wrong type or a missing file, this falls through to the second lookup, so the
        // MSINFO program starts.
        QTest::newRow("a string over 1024 bytes counts as not found")
            << header + pathKey + longString + location << QStringList{msinfo}
            << QStringList{msinfo};
        // Even though its bytes name a program, a value that fills the buffer is an error.
        QTest::newRow("1024 bytes without a NUL: message, no second lookup")
            << header + pathKey + "\"PATH\"=hex(1):%2hex\n" + location
            << QStringList{QStringLiteral("%2"), msinfo} << QStringList{};
        // A null QString, not just an empty one, tells the test to write no registry file.
        QTest::newRow("no system.reg: the desktop's tool on PATH")
            << QString() << QStringList{tool} << QStringList{tool};
        QTest::newRow("no system.reg and no tool on PATH")
            << QString() << QStringList{} << QStringList{};
    }

    void startsTheSystemInformationTool()
    {
        QFETCH(QString, registry);
        QFETCH(QStringList, programs);
        QFETCH(QStringList, started);

        TempEnvironment environment;
        const QString root = QString::fromStdString(environment.root().string());
        const QString fullBuffer = QString::fromStdString(fullBufferPath(environment.root()));
        // The row about a full buffer only means something at exactly this length, so the helper's
        // result is checked first.
        QCOMPARE(fullBuffer.toUtf8().size(), 1024);
        // The order matters: were "%2" replaced first, "%2hex" would become the path followed by
        // "hex". The text is taken by value because replace() changes it in place.
        const auto inRoot = [&](QString text) {
            return text.replace(u"%2hex"_s, byteList(fullBuffer))
                .replace(u"%2"_s, fullBuffer)
                .replace(u"%1"_s, root);
        };
        for (const QString &program : programs)
            makeProgram(inRoot(program).toStdString());
        if (!registry.isNull()) {
            std::filesystem::create_directories(environment.windowsDirectory());
            testing_support::writeFile(platform::registryFilePath(),
                                       inRoot(registry).toStdString());
        }
        const testing_support::ScopedVariable path("PATH", environment.root().string() + "/tools");
        const std::filesystem::path workingFolder = std::filesystem::current_path();
        // Needed for the row with a relative line. The old folder is set again right after the
        // click, before a comparison can leave the test.
        std::filesystem::current_path(environment.root());

        frmAbout &about = frmAbout::Instance().Show();
        testing_support::AnsweredQuestions messages(windowing::AnswerOk);
        // Both recorders are in place before the click, so neither a real program nor a real
        // message box appears.
        RecordedToolStarts starts;
        QTest::mouseClick(child<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
        std::filesystem::current_path(workingFolder);

        QStringList lines;
        for (const StartedProgram &start : starts.starts()) {
            lines << QString::fromStdString(start.commandLine);
            QCOMPARE(start.style, platform::WindowStyle::Normal);
        }
        QStringList expectedLines;
        for (const QString &program : started)
            expectedLines << inRoot(program);
        QCOMPARE(lines, expectedLines);
        // A start and the message exclude each other: one message with its flags if nothing is
        // expected to start, otherwise none.
        const QList<std::pair<QString, int>> expectedMessages =
            started.isEmpty() ? QList<std::pair<QString, int>>{{Unavailable, windowing::MsgOkOnly}}
                              : QList<std::pair<QString, int>>{};
        QCOMPARE(messages.asked(), expectedMessages);
        // Pressing the button never closes the box, whether or not a program started.
        QVERIFY(about.isVisible());
        QVERIFY(!about.isUnloaded());
    }
};

QTEST_MAIN(AboutTest)
#include "AboutTest.moc"

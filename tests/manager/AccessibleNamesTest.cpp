#include "manager/Form1.h"
#include "manager/Form2.h"
#include "manager/Form3.h"
#include "manager/frmAbout.h"
#include "tests/support/TempEnvironment.h"

#include <QAccessible>
#include <QtTest>
#include <functional>
#include <memory>

using MakeWindow = std::function<QWidget *()>;
Q_DECLARE_METATYPE(MakeWindow)

namespace {

// What a screen reader can say a control is called: its accessible name, its
// description, and the names of the labels it is labelled by; for an editable
// drop-down list, also what its typing field, which holds the focus, is called.
QStringList spokenNames(QWidget *control)
{
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
    if (!reader)
        return {};
    QStringList names{reader->text(QAccessible::Name), reader->text(QAccessible::Description)};
    for (const auto &[label, relation] : reader->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    if (QAccessibleInterface *focus = reader->focusChild())
        names << focus->text(QAccessible::Name);
    return names;
}

} // namespace

// What a screen reader is told each list and the letter box is called.
class AccessibleNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void controlIsNamed_data()
    {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");

        const MakeWindow main = [] {
            return new Form3;
        };
        const MakeWindow create = [] {
            return new Form1;
        };
        const MakeWindow picker = [] {
            return new Form2;
        };
        QTest::newRow("the slot list")
            << main << "List1" << QStringLiteral("現在の仮想HDD設定状況");
        QTest::newRow("the letter box")
            << create << "Combo1" << QStringLiteral("作り出す仮想HDDの文字");
        QTest::newRow("the picker's drive list")
            << picker << "Drive1" << QStringLiteral("ドライブ");
        QTest::newRow("the picker's folder list") << picker << "Dir1" << QStringLiteral("フォルダ");
        QTest::newRow("the about box's picture")
            << MakeWindow([] { return new frmAbout; }) << "picIcon" << QStringLiteral("アイコン");
    }

    void controlIsNamed()
    {
        QFETCH(MakeWindow, make);
        QFETCH(QString, control);
        QFETCH(QString, name);
        const testing_support::TempEnvironment environment;
        const std::unique_ptr<QWidget> window(make());
        QWidget *found = window->findChild<QWidget *>(control);
        QVERIFY(found);
        QCOMPARE(found->accessibleName(), name);
        QVERIFY2(spokenNames(found).contains(name), qPrintable(spokenNames(found).join(u'|')));
    }

    // The main window is a frame to a screen reader, every other window a dialog.
    void windowHasItsRole_data()
    {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<int>("role");
        QTest::newRow("the main window")
            << MakeWindow([] { return new Form3; }) << int(QAccessible::Window);
        QTest::newRow("the create dialog")
            << MakeWindow([] { return new Form1; }) << int(QAccessible::Dialog);
        QTest::newRow("the folder picker")
            << MakeWindow([] { return new Form2; }) << int(QAccessible::Dialog);
        QTest::newRow("the about box")
            << MakeWindow([] { return new frmAbout; }) << int(QAccessible::Dialog);
    }

    void windowHasItsRole()
    {
        QFETCH(MakeWindow, make);
        QFETCH(int, role);
        const testing_support::TempEnvironment environment;
        const std::unique_ptr<QWidget> window(make());
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(reader);
        QCOMPARE(int(reader->role()), role);
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "AccessibleNamesTest.moc"

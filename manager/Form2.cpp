#include "manager/Form2.h"

#include "manager/Module1.h"
#include "platform/windowing/Controls.h"
#include "platform/windowing/DirListBox.h"
#include "platform/windowing/DriveListBox.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"

#include <QPixmap>
#include <QPushButton>
#include <exception>

using windowing::rectFromTwips;

namespace {

constexpr int ClientWidth = 2415;
constexpr int ClientHeight = 3480;

} // namespace

Form2::Form2()
    : Dir1(new windowing::DirListBox(this)), Drive1(new windowing::DriveListBox(this)),
      Command1(windowing::CommandButton(this, "Command1", QStringLiteral("キャンセル"),
                                        rectFromTwips(1200, 2760, 1095, 495))),
      Command2(windowing::CommandButton(this, "Command2", QStringLiteral("OK"),
                                        rectFromTwips(120, 2760, 975, 495)))
{
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("フォルダの選択"));
    // A fixed dialog frame with a close box alone, no icon, no taskbar button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(windowing::pixelsFromTwips(ClientWidth), windowing::pixelsFromTwips(ClientHeight));
    // A blank picture, so that no icon of the application shows in its place.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setWindowIcon(QIcon(blank));

    Dir1->setObjectName("Dir1");
    Dir1->setGeometry(rectFromTwips(120, 600, 2175, 1980));
    Drive1->setObjectName("Drive1");
    Drive1->setGeometry(rectFromTwips(120, 120, 2175, 300));
    // The two lists have no label; these are the names a screen reader gives them.
    // Qt on Linux names a drop-down list by its label alone and else by its text,
    // so the drive list carries its name as its description too.
    Dir1->setAccessibleName(QStringLiteral("フォルダ"));
    Drive1->setAccessibleName(QStringLiteral("ドライブ"));
    Drive1->setAccessibleDescription(QStringLiteral("ドライブ"));

    setTabOrder(Dir1, Drive1);
    setTabOrder(Drive1, Command1);
    setTabOrder(Command1, Command2);

    connect(Drive1, &windowing::DriveListBox::Change, this, &Form2::Drive1_Change);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
}

void Form2::Form_Load()
{
    setTop(windowing::ScreenHeight() / 2 - Height() / 2);
    setLeft(windowing::ScreenWidth() / 2 - Width() / 2);
}

void Form2::Drive1_Change()
{
    // Whatever fails in following the drive counts as the drive not being ready.
    try {
        Dir1->setPath(Drive1->Drive());
    } catch (const std::exception &) {
        windowing::MsgBox(QStringLiteral("指定したドライブの準備ができていません。"),
                          windowing::MsgCritical);
        // Puts the drive list back on the open folder's drive; that change runs
        // this handler once more, nested, for the drive put back.
        Drive1->setDrive(Dir1->Path());
    }
}

void Form2::Command1_Click()
{
    Unload();
}

void Form2::Command2_Click()
{
    Module1::SelectedFolder = Dir1->Path();
    Unload();
}

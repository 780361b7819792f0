#include "manager/Form3.h"

#include "manager/Module1.h"
#include "manager/ProgramIcon.h"
#include "manager/SlotStateIcon.h"
#include "manager/frmAbout.h"
#include "platform/PlatformError.h"
#include "platform/programs/ProgramStart.h"
#include "platform/windowing/Controls.h"
#include "platform/windowing/Fonts.h"
#include "platform/windowing/ListBox.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/ProgramEnd.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/Twips.h"
#include "store/SlotVolumes.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

constexpr float ClientWidth = 6000;
constexpr float ClientHeight = 2985;
constexpr qreal ListFontPoints = 9.75;

} // namespace

Form3::Form3()
{
    using windowing::rectFromTwips;

    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Sorvane"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAccessibleRole(windowing::AccessibleRole::Frame);

    buildMenu();
    auto *clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->setFixedSize(windowing::pixelsFromTwips(ClientWidth),
                             windowing::pixelsFromTwips(ClientHeight));
    buildControls(clientArea);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(clientArea, 0, Qt::AlignLeft | Qt::AlignTop);

    resize(windowing::pixelsFromTwips(ClientWidth),
           windowing::pixelsFromTwips(ClientHeight + menuBarHeight()));
    List1->setFocus();
}

void Form3::buildMenu()
{
    menuBar_ = new QMenuBar(this);

    mnufile = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnuexplorer = mnufile->addAction(QStringLiteral("エクスプローラー(&E)"));
    mnuexplorer->setObjectName(QStringLiteral("mnuexplorer"));
    bar1 = mnufile->addSeparator();
    bar1->setObjectName(QStringLiteral("bar1"));
    mnuend = mnufile->addAction(QStringLiteral("Sorvaneの終了(&X)"));
    mnuend->setObjectName(QStringLiteral("mnuend"));

    mnuhelp = menuBar_->addMenu(QStringLiteral("ヘルプ(&H)"));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));
    mnuhelp1 = mnuhelp->addAction(QStringLiteral("Sorvaneのヘルプ(&H)"));
    mnuhelp1->setObjectName(QStringLiteral("mnuhelp1"));
    mnuhelp1->setEnabled(false);
    bar3 = mnuhelp->addSeparator();
    bar3->setObjectName(QStringLiteral("bar3"));
    mnuabout = mnuhelp->addAction(QStringLiteral("このプログラムについて(&A)"));
    mnuabout->setObjectName(QStringLiteral("mnuabout"));

    connect(mnuexplorer, &QAction::triggered, this, &Form3::mnuexplorer_Click);
    connect(mnuend, &QAction::triggered, this, &Form3::mnuend_Click);
    connect(mnuabout, &QAction::triggered, this, &Form3::mnuabout_Click);
}

void Form3::buildControls(QWidget *clientArea)
{
    using windowing::rectFromTwips;

    // Made in tab order: the list, then the three buttons; the label takes no focus.
    List1 = new windowing::ListBox(clientArea);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(rectFromTwips(240, 360, 4095, 2400));
    List1->setFont(windowing::msGothic(ListFontPoints));
    // A screen reader names the list after the label above it.
    List1->setAccessibleName(QStringLiteral("現在の仮想HDD設定状況"));
    // The state icons keep to the height of a row's text, so ten rows still fit.
    List1->setIconSize(QSize(12, 12));
    List1->setItemDelegate(TextHighRows(List1));

    Command1 = windowing::CommandButton(clientArea, "Command1", QStringLiteral("作成(&N)"),
                                        rectFromTwips(4560, 480, 1215, 495));
    Command2 = windowing::CommandButton(clientArea, "Command2", QStringLiteral("削除(&D)"),
                                        rectFromTwips(4560, 1320, 1215, 495));
    Command3 = windowing::CommandButton(clientArea, "Command3", QStringLiteral("終了(&X)"),
                                        rectFromTwips(4560, 2160, 1215, 495));

    // Plain text said so before the text is set: Qt would otherwise scan the text
    // for markup with its rich-text code, which nothing else loads at start-up.
    Label1 = new QLabel(clientArea);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(QStringLiteral("現在の仮想HDD設定状況"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(rectFromTwips(240, 120, 3015, 255));
    Label1->setFont(windowing::msGothic(ListFontPoints));

    setTabOrder(List1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);

    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form3::Command3_Click);
}

float Form3::menuBarHeight() const
{
    // A menu bar that the desktop shows outside the window takes no room in it.
    if (menuBar_->isNativeMenuBar())
        return 0;
    return windowing::twipsFromPixels(menuBar_->sizeHint().height());
}

QString Form3::UnsetLabel(std::int16_t slot)
{
    return QString::number(slot) + QStringLiteral("  未設定");
}

void Form3::ListRenewal()
{
    using namespace Module1;
    // One reading of the store for the rows and the options their states need,
    // so a store written meanwhile never gives one list a mix of two versions.
    const StoreSnapshot store;
    List1->clear();
    for (std::int16_t slot = 0; slot < SlotCount; ++slot) {
        const std::string key = SlotKey(slot);
        const std::string letter = GetIniValue(DriveSection, key);
        const std::string folder = GetIniValue(FolderSection, key);
        if (letter.empty())
            List1->addItem(UnsetLabel(slot));
        else
            List1->addItem(QString::fromStdString(folder) + QStringLiteral(" →  ") +
                           QString::fromStdString(letter) + QStringLiteral(":"));
        QListWidgetItem *row = List1->item(slot);
        // The values as bytes: a folder name that is not UTF-8 would not come
        // back from a QString, and the row would judge another folder.
        row->setData(LetterRole, QByteArray::fromStdString(letter));
        row->setData(FolderRole, QByteArray::fromStdString(folder));
        const platform::VolumePlace volume = GetSlotVolume(slot);
        row->setData(VolumeRole, QByteArray::fromStdString(volume.volume));
        row->setData(InsideRole, QByteArray::fromStdString(volume.inside));
    }
    ShowSlotStates();
}

void Form3::Form_Load()
{
    using windowing::ScreenHeight;
    using windowing::ScreenWidth;
    setTop(ScreenHeight() / 2 - Height() / 2);
    setLeft(ScreenWidth() / 2 - Width() / 2);
    ListRenewal();
}

void Form3::Form_Resize()
{
    // Sizing fails while the window is minimized; it then stays minimized, and
    // restoring it brings the held size back.
    try {
        setClientHeight(ClientHeight + menuBarHeight());
    } catch (const platform::Error &) {
    }
    try {
        setClientWidth(ClientWidth);
    } catch (const platform::Error &) {
    }
}

void Form3::resizeEvent(QResizeEvent *event)
{
    windowing::Form::resizeEvent(event);
    Form_Resize();
}

void Form3::changeEvent(QEvent *event)
{
    windowing::Form::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void Form3::Form_Unload(std::int16_t &Cancel)
{
    // No error may leave this handler: a question that cannot be asked counts as
    // not answered with OK, so the window stays.
    int answer = windowing::AnswerCancel;
    try {
        answer = windowing::MsgBox(QStringLiteral("終了します。よろしいですか？"),
                                   windowing::MsgOkCancelQuestion);
    } catch (const std::exception &error) {
        qWarning("the exit question failed: %s", error.what());
    }
    if (answer == windowing::AnswerOk)
        windowing::EndProgram();
    else
        Cancel = -1;
}

void Form3::Command3_Click()
{
    Unload();
}

void Form3::mnuend_Click()
{
    Command3_Click();
}

void Form3::mnuexplorer_Click()
{
    // A desktop without a file manager cannot show the drives folder: the user
    // is told so, and the program goes on.
    try {
        platform::startProgram("explorer.exe", platform::WindowStyle::Normal);
    } catch (const platform::Error &error) {
        qWarning("the explorer cannot be started: %s", error.what());
        windowing::MsgBox(QStringLiteral("現時点ではエクスプローラーを使用できません"),
                          windowing::MsgOkOnly);
    }
}

void Form3::mnuabout_Click()
{
    frmAbout::Instance().Show();
}

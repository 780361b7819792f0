#include "manager/Form1.h"

#include "manager/Form2.h"
#include "manager/Module1.h"
#include "manager/ProgramIcon.h"
#include "platform/windowing/Controls.h"
#include "platform/windowing/FileNameText.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/Twips.h"
#include "store/Module1.h"
#include "store/SlotVolumes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using windowing::rectFromTwips;

namespace {

constexpr int ClientWidth = 5835;
constexpr int ClientHeight = 2610;

// Every letter but A and C, which the floppy and the system drive held.
const QStringList Letters = {"B", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                             "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

QComboBox *makeLetterBox(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName("Combo1");
    combo->setGeometry(rectFromTwips(4080, 1320, 1215, 300));
    combo->setEditable(true);
    // The letter is used exactly as typed: no completion, no case folding on
    // Enter, and no typed text added to the list.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(Letters);
    combo->setCurrentIndex(static_cast<int>(Letters.indexOf("Z")));
    return combo;
}

} // namespace

Form1::Form1()
    : Label1(windowing::Label(this, "Label1", QStringLiteral("仮想HDD化するフォルダ"),
                              rectFromTwips(480, 360, 3015, 255))),
      Command1(windowing::CommandButton(this, "Command1", QStringLiteral("参照(&F)"),
                                        rectFromTwips(3960, 240, 1455, 495))),
      Label2(windowing::Label(this, "Label2", QString(), rectFromTwips(480, 840, 4695, 255))),
      Label3(windowing::Label(this, "Label3", QStringLiteral("作り出す仮想HDDの文字(&L)"),
                              rectFromTwips(480, 1320, 2895, 255))),
      Combo1(makeLetterBox(this)),
      Command2(windowing::CommandButton(this, "Command2", QStringLiteral("作成！(&M)"),
                                        rectFromTwips(1320, 1920, 1335, 495))),
      Command3(windowing::CommandButton(this, "Command3", QStringLiteral("ｷｬﾝｾﾙ(&C)"),
                                        rectFromTwips(3360, 1920, 1215, 495)))
{
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("仮想ドライブの作成 - Sorvane"));
    // A fixed single frame with a close box alone; a window of its own in the taskbar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(windowing::pixelsFromTwips(ClientWidth), windowing::pixelsFromTwips(ClientHeight));
    setWindowIcon(ProgramIcon());
    setStartUpPosition(windowing::StartUpPosition::CenterScreen);

    // A path longer than the label shows as far as it fits, on one line.
    Label2->setTextFormat(Qt::PlainText);
    Label3->setBuddy(Combo1);
    // A screen reader names the letter box after its label, without the access
    // key; the typing field inside it, which holds the focus, too.
    Combo1->setAccessibleName(QStringLiteral("作り出す仮想HDDの文字"));
    Combo1->lineEdit()->setAccessibleName(Combo1->accessibleName());

    setTabOrder(Command1, Combo1);
    setTabOrder(Combo1, Command2);
    setTabOrder(Command2, Command3);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
}

void Form1::Command1_Click()
{
    (new Form2)->Show(windowing::ShowMode::Modal);
    // The label shows the name as text can show it; the folder goes on as its
    // bytes, which on Linux need not be UTF-8.
    folder_ = Module1::SelectedFolder;
    Label2->setText(windowing::fileNameText(folder_));
}

void Form1::Command2_Click()
{
    if (folder_.empty())
        return;
    // The store holds one value a line: a name with a line break cannot be kept,
    // and writing the letter alone would pair it with the slot's old folder.
    if (folder_.find_first_of("\r\n") != std::string::npos) {
        windowing::MsgBox(QStringLiteral("フォルダ名に改行が含まれています。") + "\r\n" +
                              QStringLiteral("このフォルダは仮想 HDDドライブに設定できません。"),
                          windowing::MsgCritical);
        return;
    }
    const QString question = Label2->text() + QStringLiteral(" を仮想 HDDドライブ (") +
                             Combo1->currentText() + QStringLiteral(":) に設定します。") + "\r\n" +
                             QStringLiteral("よろしいですか？");
    if (windowing::MsgBox(question, windowing::MsgYesNoQuestion) != windowing::AnswerYes)
        return;
    const std::string letter = Combo1->currentText().toStdString();
    const std::string key = Module1::SlotKey(Module1::SelectedSlot);
    // The command is started before anything is written, so a start that fails
    // leaves the store as it was.
    Module1::MapFolder(letter, folder_);
    Module1::SetIniValue(Module1::DriveSection, key, letter);
    Module1::SetIniValue(Module1::FolderSection, key, folder_);
    // Beside the slot, the volume the folder is on, should it come back elsewhere.
    Module1::SetSlotVolume(Module1::SelectedSlot, folder_);
    Unload();
}

void Form1::Command3_Click()
{
    Unload();
}

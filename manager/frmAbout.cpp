#include "manager/frmAbout.h"

#include "manager/ProgramIcon.h"
#include "platform/FileExists.h"
#include "platform/PlatformError.h"
#include "platform/programs/ProgramStart.h"
#include "platform/registry/Registry.h"
#include "platform/windowing/AppInfo.h"
#include "platform/windowing/Controls.h"
#include "platform/windowing/Fonts.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/PictureBox.h"
#include "platform/windowing/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <exception>

namespace {

using windowing::rectFromTwips;

constexpr float ClientWidth = 5730;
constexpr float ClientHeight = 3555;
constexpr qreal TitlePoints = 18;
constexpr int IconPixels = 32;
constexpr std::size_t ValueBufferSize = 1024;
// How much darker and lighter than a dark face the separator's strokes are, in
// percent as QColor counts it.
constexpr int EtchShade = 160;

const std::string SysInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string SysInfoValue = "PATH";
const std::string SysInfoLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const std::string SysInfoLocationValue = "MSINFO";
const std::string SysInfoProgram = "MSINFO32.EXE";

// The labels take the palette's text colour, which is black on the light face
// they were designed on and light on a dark one.
QLabel *makeLabel(QWidget *parent, const char *name, QRect place)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One stroke of the etched separator: a line `pixels` high, drawn as a filled strip.
QWidget *makeLine(QWidget *parent, const char *name, int fromX, int y, int toX, int pixels)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(windowing::pixelsFromTwips(fromX), windowing::pixelsFromTwips(y),
                      windowing::pixelsFromTwips(toX) - windowing::pixelsFromTwips(fromX), pixels);
    line->setAutoFillBackground(true);
    return line;
}

void paintLine(QWidget *line, QColor colour)
{
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
}

// Closes an open key however the read that uses it ends.
class OpenKey
{
public:
    explicit OpenKey(platform::RegistryHandle handle) : handle_(handle) {}
    ~OpenKey() { platform::regCloseKey(handle_); }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

private:
    platform::RegistryHandle handle_;
};

} // namespace

frmAbout::frmAbout()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowIcon(ProgramIcon());
    // A tool window stays out of the task bar; the hints keep a plain fixed frame
    // with a close box and no minimize or maximize button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(windowing::pixelsFromTwips(ClientWidth), windowing::pixelsFromTwips(ClientHeight));
    setStartUpPosition(windowing::StartUpPosition::CenterScreen);
    buildControls();
    etchSeparator();
}

void frmAbout::buildControls()
{
    picIcon = new windowing::PictureBox(
        this, "picIcon", ProgramIcon().pixmap(IconPixels),
        QPoint(windowing::pixelsFromTwips(240), windowing::pixelsFromTwips(240)));
    picIcon->setAccessibleName(QStringLiteral("アイコン"));

    lblTitle = makeLabel(this, "lblTitle", rectFromTwips(1050, 240, 3885, 480));
    QFont titleFont = windowing::msPGothic(TitlePoints);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = makeLabel(this, "lblVersion", rectFromTwips(1050, 780, 3885, 225));
    lblDescription = makeLabel(this, "lblDescription", rectFromTwips(1050, 1125, 3885, 1170));

    Line1_1 = makeLine(this, "Line1_1", 90, 2445, 5654, 1);
    Line1_0 = makeLine(this, "Line1_0", 105, 2460, 5654, 2);

    lblDisclaimer = makeLabel(this, "lblDisclaimer", rectFromTwips(240, 2640, 3870, 825));

    cmdOK = windowing::CommandButton(this, "cmdOK", QStringLiteral("OK"),
                                     rectFromTwips(4260, 2625, 1310, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = windowing::CommandButton(this, "cmdSysInfo", QStringLiteral("ｼｽﾃﾑ情報(&S)..."),
                                          rectFromTwips(4260, 3075, 1310, 345));
    // Enter presses the button that has the focus, as in any dialog.
    cmdSysInfo->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    setTabOrder(cmdOK, picIcon);
    setTabOrder(picIcon, cmdSysInfo);
    cmdOK->setFocus();
}

void frmAbout::etchSeparator()
{
    // Grey above white on the light face it was designed on. On a dark face a
    // white stroke would cut across the box: a shade darker and a shade lighter
    // than the face etch it there. Taken from the face itself, since themes do
    // not agree on which of their own light and dark roles is the lighter.
    const QColor face = palette().color(QPalette::Window);
    if (face.lightness() >= 128) {
        paintLine(Line1_1, QColor(128, 128, 128));
        paintLine(Line1_0, Qt::white);
    } else {
        paintLine(Line1_1, face.darker(EtchShade));
        paintLine(Line1_0, face.lighter(EtchShade));
    }
}

void frmAbout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        etchSeparator();
    windowing::Form::changeEvent(event);
}

windowing::SingleInstance<frmAbout> &frmAbout::Instance()
{
    static windowing::SingleInstance<frmAbout> instance;
    return instance;
}

void frmAbout::Form_Load()
{
    const windowing::AppVersion version = windowing::Version();
    setWindowTitle(windowing::AppTitle() + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(version.Major)
                            .arg(version.Minor)
                            .arg(version.Revision));
    lblTitle->setText(windowing::AppTitle());
    lblDescription->setText(QStringLiteral("Copyright (C) the Sorvane authors\n"
                                           "このプログラムはフリーウェアです。\n"
                                           "フォルダを仮想HDDとしてドライブにします。"));
    lblDisclaimer->setText(
        QStringLiteral("このプログラムに関するすべての権利は the Sorvane authors に帰属します。"));
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        cmdOK->click();
        break;
    default:
        windowing::Form::keyPressEvent(event);
    }
}

void frmAbout::cmdOK_Click()
{
    Unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    try {
        // One variable for both lookups: a value of another type keeps what it holds.
        std::string SysInfoPath;
        if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, SysInfoKey, SysInfoValue, SysInfoPath)) {
            platform::startProgram(SysInfoPath, platform::WindowStyle::Normal);
            return;
        }
        if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, SysInfoLocationKey, SysInfoLocationValue,
                        SysInfoPath)) {
            SysInfoPath += '/' + SysInfoProgram;
            if (platform::fileExists(SysInfoPath)) {
                platform::startProgram(SysInfoPath, platform::WindowStyle::Normal);
                return;
            }
        }
    } catch (const std::exception &) {
        // Whatever failed, the user learns it through the one message below.
    }
    windowing::MsgBox(QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"), windowing::MsgOkOnly);
}

bool frmAbout::GetKeyValue(std::uint32_t KeyRoot, const std::string &KeyName,
                           const std::string &SubKeyRef, std::string &KeyVal)
{
    platform::RegistryHandle hKey = 0;
    // Read access only: the box never writes the registry, and a key that grants
    // reading but not writing must still be found.
    if (platform::regOpenKeyEx(KeyRoot, KeyName, 0, platform::KEY_READ, &hKey) !=
        platform::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    const OpenKey key(hKey);
    std::array<unsigned char, ValueBufferSize> tmpVal{};
    auto KeyValSize = static_cast<std::uint32_t>(tmpVal.size());
    std::uint32_t KeyValType = platform::REG_NONE;
    if (platform::regQueryValueEx(hKey, SubKeyRef, &KeyValType, tmpVal.data(), &KeyValSize) !=
        platform::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    const auto nul = std::find(tmpVal.begin(), tmpVal.end(), 0);
    if (nul == tmpVal.end())
        throw platform::Error("the registry value " + SubKeyRef +
                              " fills its buffer without a NUL");
    if (KeyValType == platform::REG_SZ) {
        KeyVal.assign(tmpVal.begin(), nul);
    } else if (KeyValType == platform::REG_DWORD) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | tmpVal[static_cast<std::size_t>(i)];
        KeyVal = std::to_string(number);
    }
    return true;
}

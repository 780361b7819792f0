#pragma once

#include "platform/windowing/Form.h"

#include <cstdint>
#include <string>

class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace windowing {
class PictureBox;
}

// The about box: the application title, the version, the notices, and a button
// that starts the system-information tool. Modeless, one at a time (Instance),
// centred on the screen at each load; OK, Enter, Esc and the close box unload it.
class frmAbout : public windowing::Form
{
    Q_OBJECT

public:
    // Builds the box; its texts are set when it is loaded (Form_Load).
    frmAbout();

    // The one about box of the program: Instance().Show() loads a fresh box when
    // none is open, else brings the open one to the front.
    static windowing::SingleInstance<frmAbout> &Instance();

    // Starts the system-information tool the registry names, in a normal window:
    // the program of the MSINFO key's "PATH", else MSINFO32.EXE in the folder of
    // the "MSINFO" value of the tools location key. When neither can be found or
    // started, or reading fails, says so in a message box instead. Never throws
    // but what the message box throws.
    static void StartSysInfo();

    // Reads the value `SubKeyRef` of the key `KeyName` under `KeyRoot` into
    // `KeyVal`: a string as its text up to the first NUL, a 32-bit number as
    // decimal digits; a value of any other type leaves `KeyVal` as it came.
    // Returns false, with `KeyVal` emptied, when the key cannot be opened or the
    // value is missing or longer than 1024 bytes. Throws platform::Error for a
    // value that fills all 1024 bytes without a NUL.
    static bool GetKeyValue(std::uint32_t KeyRoot, const std::string &KeyName,
                            const std::string &SubKeyRef, std::string &KeyVal);

protected:
    void Form_Load() override;

    // Enter and Esc press cmdOK, as they do a dialog's default and cancel button.
    void keyPressEvent(QKeyEvent *event) override;
    // A new palette etches the separator anew.
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void etchSeparator();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    windowing::PictureBox *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QWidget *Line1_1;
    QWidget *Line1_0;
    QLabel *lblDisclaimer;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;
};

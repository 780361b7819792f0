#pragma once

#include "platform/windowing/Form.h"

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

// The create dialog: a folder chosen through the folder picker and a drive
// letter; creating starts the mapping command and records both in the slot of
// Module1::SelectedSlot. A folder whose name holds a line break is refused with
// a message before anything is started or written. Shown modally by the main window, a fresh form
// each time.
class Form1 : public windowing::Form
{
    Q_OBJECT

public:
    Form1();

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    QLabel *Label1;
    QPushButton *Command1;
    QLabel *Label2;
    QLabel *Label3;
    QComboBox *Combo1;
    QPushButton *Command2;
    QPushButton *Command3;
    std::string folder_; // the chosen folder's bytes, which Label2 shows
};

#pragma once

#include "platform/windowing/Form.h"

class QPushButton;

namespace windowing {
class DirListBox;
class DriveListBox;
} // namespace windowing

// The folder picker: a drive list above a directory list. OK stores the open
// folder in Module1::SelectedFolder; Cancel and the close box leave it as it was.
// Shown modally by the create dialog, a fresh form each time.
class Form2 : public windowing::Form
{
    Q_OBJECT

public:
    // Throws platform::Error when the drives or the process's current folder
    // cannot be read.
    Form2();

protected:
    void Form_Load() override;

private:
    void Drive1_Change();
    void Command1_Click();
    void Command2_Click();

    windowing::DirListBox *Dir1;
    windowing::DriveListBox *Drive1;
    QPushButton *Command1;
    QPushButton *Command2;
};

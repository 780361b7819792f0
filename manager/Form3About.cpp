// The about item of the main window's menu.

#include "manager/Form3.h"
#include "manager/frmAbout.h"

void Form3::mnuabout_Click()
{
    frmAbout::Instance().Show();
}

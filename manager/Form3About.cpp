// The about item of the main window's menu.

#include "manager/Form3.h"

void Form3::mnuabout_Click() {}

// The slot commands of the main window: create/change and delete.

#include "manager/Form3.h"

void Form3::Command1_Click() {}

void Form3::Command2_Click() {}

#pragma once

#include <QIcon>

// The program's icon, 32 x 32 and 16 x 16, for every window that shows one and the
// about box's picture. Needs the application object.
QIcon ProgramIcon();

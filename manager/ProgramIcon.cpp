#include "manager/ProgramIcon.h"

#include <QPixmap>

// The pictures are kept as XPM, C source that Qt reads as it is; the desktop's
// PNG copies are made from the same files when the program is built.
#include "dist/icons/org.sorvane.Sorvane-16.xpm"
#include "dist/icons/org.sorvane.Sorvane-32.xpm"

QIcon ProgramIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap(sorvane_icon_32));
    icon.addPixmap(QPixmap(sorvane_icon_16));
    return icon;
}

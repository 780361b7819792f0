#pragma once

#include <QProxyStyle>

// The desktop's style, with one start-up cost taken out: a menu bar asks for
// the icon of its overflow button when it is made, though the button shows only
// when the menu titles do not fit. The base style reads that icon by file name
// through QImageReader, which loads and asks every image format plugin on the
// machine, and first looks for the desktop's icon theme, which scans the icon
// engine plugins. This style gives the same picture, which Qt draws itself, and
// takes it from the base style only when the icon is first drawn or measured.
class ManagerStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override;
};

#pragma once

#include <QProxyStyle>

// The desktop's style, with one start-up cost taken out: a menu bar asks for
// the icon of its overflow button when it is made, and the base style reads
// that icon by file name through QImageReader, which loads and asks every
// image format plugin on the machine before it settles on the PNG it is. This
// style gives the same picture, which Qt draws itself, as the icon.
class ManagerStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override;
};

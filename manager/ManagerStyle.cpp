/*
 * Serves the two toolbar extension icons from the base style's pixmap and leaves every other icon
 * to the proxied style.
 */
#include "manager/ManagerStyle.h"

QIcon ManagerStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton ||
        standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(baseStyle()->standardPixmap(standardIcon, option, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

/*
 * Supplies the title as fixed text and the version from compile-time macros.
 */
#include "platform/windowing/AppInfo.h"

namespace windowing {

QString AppTitle()
{
    return QStringLiteral("Sorvane");
}

AppVersion Version()
{
    return {SORVANE_VERSION_MAJOR, SORVANE_VERSION_MINOR, SORVANE_VERSION_PATCH};
}

} // namespace windowing

/*
 * Measures the primary screen through Qt and gives its size in twips: 1920 pixels are 28800.
 */
#include "platform/windowing/Screen.h"

#include "platform/PlatformError.h"
#include "platform/windowing/ScreenOrigin.h"
#include "platform/windowing/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace windowing {

QRect primaryScreenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw platform::Error("there is no screen");
    // The corner need not be (0, 0) when there are several screens, so it is kept.
    return screen->geometry();
}

float ScreenWidth()
{
    return twipsFromPixels(primaryScreenGeometry().width());
}

float ScreenHeight()
{
    return twipsFromPixels(primaryScreenGeometry().height());
}

} // namespace windowing

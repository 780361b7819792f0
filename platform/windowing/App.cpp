/*
 * Sets the program's name, version and desktop file name on the Qt application, and catches
 * standard exceptions that escape event delivery.
 */
#include "platform/windowing/App.h"

#include "platform/windowing/AppInfo.h"
#include "platform/windowing/UncaughtError.h"

#include <exception>

namespace windowing {

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title.
    setApplicationName(QStringLiteral("sorvane"));
    // Each arg() fills the lowest marker left: 1, 2 and 3 give "1.2.3".
    setApplicationVersion(QStringLiteral("%1.%2.%3")
                              .arg(Version().Major)
                              .arg(Version().Minor)
                              .arg(Version().Revision));
    setDesktopFileName(QStringLiteral("org.sorvane.Sorvane"));
}

bool App::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportUncaughtError(error);
        // Should the report return, Qt takes the event as handled.
        return true;
    }
}

} // namespace windowing

#include "platform/windowing/App.h"

#include "platform/windowing/UncaughtError.h"

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace windowing {

namespace {

ProgramEnder &replacedEnder()
{
    static ProgramEnder ender;
    return ender;
}

} // namespace

QString AppTitle()
{
    return QStringLiteral("Sorvane");
}

AppVersion Version()
{
    return {SORVANE_VERSION_MAJOR, SORVANE_VERSION_MINOR, SORVANE_VERSION_PATCH};
}

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title.
    setApplicationName(QStringLiteral("sorvane"));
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
        return true;
    }
}

void EndProgram(int status)
{
    // Hidden, not closed: closing would run the windows' unload handlers.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    if (const ProgramEnder &ender = replacedEnder()) {
        ender(status);
        return;
    }
    // Nothing may run after the end, not even destructors of live windows; the
    // store is written atomically, so there is nothing left to finish but output.
    std::fflush(nullptr);
    std::_Exit(status);
}

ProgramEnder setProgramEnder(ProgramEnder ender)
{
    return std::exchange(replacedEnder(), std::move(ender));
}

} // namespace windowing

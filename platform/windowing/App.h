#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace windowing {

// The application's title: the caption of every message box.
QString AppTitle();

struct AppVersion
{
    int Major;
    int Minor;
    int Revision;
};

// The program's version, from the build's project version.
AppVersion Version();

// The manager's application object. Names the program to the desktop and turns
// an exception that escapes an event handler into the uncaught-error report
// (reportUncaughtError): a critical message box, then exit status 1.
class App : public QApplication
{
    Q_OBJECT

public:
    App(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Ends the program at once with `status`: every window goes, and no further
// handler runs, neither unload handlers nor anything queued. Returns only when a
// test has replaced the ending through setProgramEnder.
void EndProgram(int status = 0);

// The seam for tests: replaces what ends the process once the windows are gone,
// and returns the previous replacement. An empty function puts back the real end.
using ProgramEnder = std::function<void(int status)>;
ProgramEnder setProgramEnder(ProgramEnder ender);

} // namespace windowing

#pragma once

#include <QApplication>

namespace windowing {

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

} // namespace windowing

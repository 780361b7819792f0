#include "platform/windowing/ProgramEnd.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace windowing {

namespace {

ProgramEnder &replacedEnder()
{
    static ProgramEnder ender;
    return ender;
}

} // namespace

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

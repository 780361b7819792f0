#include "platform/windowing/UncaughtError.h"

#include "platform/windowing/MessageBox.h"
#include "platform/windowing/ProgramEnd.h"

namespace windowing {

void reportUncaughtError(const std::exception &error)
{
    MsgBox(QString::fromUtf8(error.what()), MsgCritical);
    EndProgram(1);
}

} // namespace windowing

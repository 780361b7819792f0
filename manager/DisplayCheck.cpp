#include "manager/DisplayCheck.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

const char *const NoDisplayMessage =
    "sorvane: ディスプレイがないため起動できません。"
    " No display to show the windows on: DISPLAY and WAYLAND_DISPLAY are not set.\n";

bool DisplayNamed()
{
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void RequireDisplay()
{
    if (DisplayNamed())
        return;
    std::fputs(NoDisplayMessage, stderr);
    std::exit(1);
}

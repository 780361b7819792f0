/*
 * Reads three environment variables and ends the process when all are empty; the test itself sees
 * only the strings passed in.
 */
#include "manager/DisplayCheck.h"

#include "platform/Environment.h"

#include <cstdio>
#include <cstdlib>

const char *const NoDisplayMessage =
    "sorvane: ディスプレイがないため起動できません。"
    " No display to show the windows on: DISPLAY and WAYLAND_DISPLAY are not set.\n";

bool DisplayNamed(std::string_view platform, std::string_view x11, std::string_view wayland)
{
    // Only emptiness counts: platform "offscreen" passes with both displays empty.
    return !platform.empty() || !x11.empty() || !wayland.empty();
}

void RequireDisplay()
{
    if (DisplayNamed(platform::environmentValue("QT_QPA_PLATFORM"),
                     platform::environmentValue("DISPLAY"),
                     platform::environmentValue("WAYLAND_DISPLAY")))
        return;
    std::fputs(NoDisplayMessage, stderr);
    // exit skips the destructors of the callers' local objects.
    std::exit(1);
}

/*
 * Writes the same line to standard error and then to the system log.
 */
#include "platform/SystemLog.h"

#include <cstdio>
#include <string>
#include <syslog.h>

namespace platform {

void reportFailure(std::string_view program, std::string_view message)
{
    const std::string text = std::string(program) + ": " + std::string(message);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    openlog("sorvane", LOG_PID, LOG_USER);
    // Through "%s", a percent sign in the message stays plain text.
    syslog(LOG_ERR, "%s", text.c_str());
    closelog();
}

} // namespace platform

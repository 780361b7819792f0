#include "platform/Report.h"
#include "platform/SystemLog.h"
#include "restorer/Form1.h"

#include <cstdio>
#include <exception>

int main()
{
    // Nobody watches a login program's output: whatever goes wrong also goes to
    // the system log, where a user looks for why a drive did not come back.
    platform::setReporter(
        [](std::string_view message) { platform::reportFailure("sorvboot", message); });
    try {
        Form1::Form_Load();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sorvboot: %s\n", error.what());
        return 1;
    }
    return 0;
}

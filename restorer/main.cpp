#include "platform/Report.h"
#include "platform/SystemLog.h"
#include "restorer/Follow.h"
#include "restorer/Form1.h"
#include "restorer/Options.h"

#include <csignal>
#include <exception>

int main(int argc, char **argv)
{
    const std::variant<int, Options::Work> options = Options::RunOptions(argc, argv);
    if (const int *status = std::get_if<int>(&options))
        return *status;
    // Nobody watches a login program's output: whatever goes wrong also goes to
    // the system log, where a user looks for why a drive did not come back.
    platform::setReporter(
        [](std::string_view message) { platform::reportFailure("sorvboot", message); });
    // The restorer waits for none of the commands it starts (those it does not
    // run itself) and ends right after them: the kernel reaps them itself, and
    // no thread of ours has to.
    std::signal(SIGCHLD, SIG_IGN);
    try {
        const platform::LoginReport restored = Form1::Form_Load();
        if (std::get<Options::Work>(options) == Options::Work::RestoreAndFollow)
            Follow::FollowMissingFolders(Follow::SkippedForMissingFolders(restored), restored);
    } catch (const std::exception &error) {
        platform::report(error.what());
        return 1;
    }
    return 0;
}

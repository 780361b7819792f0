#include "platform/drives/SubstProgram.h"

#include "platform/DrivesFolder.h"
#include "platform/OwnFolders.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/SystemLog.h"
#include "platform/drives/Subst.h"

#include <cstdio>
#include <variant>

namespace platform {

namespace {

const char *const ProgramName = "subst";
const int Failure = 1;

// stdio, not iostreams: a standard stream object would build the C++ locale at
// every start of a program that runs ten times at each login.
bool printLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fputc('\n', stdout) == EOF)
            return false;
    }
    return std::fflush(stdout) == 0;
}

enum class Places { Publish, LeaveToCaller };

// What a command needs to know and tells beyond its arguments: the drives
// folder it works in, opened first when it is not yet; whether the user's own
// folders are checked already; the link it made.
struct CommandScope
{
    std::optional<OpenDrivesFolder> &drives;
    bool ownChecked = false;
    char *madeLetter = nullptr;
    std::string *madeTarget = nullptr;
};

// The SUBST program's work in `scope`: nullopt when done, else the message it
// refused or failed with, reported; the empty string when the listing could
// not be written.
std::optional<std::string> substCommand(const std::vector<std::string> &arguments, Places places,
                                        const CommandScope &scope)
{
    std::optional<OpenDrivesFolder> &drives = scope.drives;
    const auto parsed = parseSubstArguments(arguments);
    if (const std::string *message = std::get_if<std::string>(&parsed)) {
        reportFailure(ProgramName, *message);
        return *message;
    }
    try {
        const SubstRequest &request = std::get<SubstRequest>(parsed);
        if (!drives) {
            if (!scope.ownChecked)
                requireOwnFolders();
            drives.emplace(openDrivesFolder());
        }
        std::string made;
        if (!printLines(places == Places::Publish ? runSubst(request, *drives)
                                                  : carryOutSubst(request, *drives, &made)))
            return std::string();
        if (scope.madeLetter && !made.empty()) {
            *scope.madeLetter = request.letter;
            *scope.madeTarget = std::move(made);
        }
        return std::nullopt;
    } catch (const Error &error) {
        reportFailure(ProgramName, error.what());
        return std::string(error.what());
    }
}

} // namespace

int runSubstProgram(const std::vector<std::string> &arguments)
{
    // What fails after the mapping itself (publishing it as a place) cannot fail
    // the command; it goes where the command's own failures go.
    setReporter([](std::string_view message) { reportFailure(ProgramName, message); });
    std::optional<OpenDrivesFolder> drives;
    return substCommand(arguments, Places::Publish, {drives}) ? Failure : 0;
}

std::optional<std::string> SubstPass::run(const std::vector<std::string> &arguments)
{
    madeLetter_ = 0;
    madeTarget_.clear();
    return substCommand(arguments, Places::LeaveToCaller,
                        {drives_, ownChecked_, &madeLetter_, &madeTarget_});
}

} // namespace platform

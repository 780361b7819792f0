#pragma once

#include "platform/DrivesFolder.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The whole SUBST program: carries out `arguments` (those after the program's
// name) on the drives folder, writes a listing to standard output, reports a
// refusal or failure on standard error and in the system log, and returns the
// exit status: 0 when done, 1 otherwise. The `subst` stand-in is this function;
// the command interpreter stand-in runs it in its own process when its command
// is this SUBST, so that both behave alike in every detail.
int runSubstProgram(const std::vector<std::string> &arguments);

// SUBST commands carried out in this process as the program carries them out,
// for a caller that runs several in a row and publishes the places once after
// them: the same refusals and failures, reported as the program reports them,
// a listing written to standard output, but no places published and the
// caller's reporter left alone. The checks the program makes before it touches
// the drives folder (requireOwnFolders, then the folder made when missing and
// opened, see openDrivesFolder) are passed once for the pass: the commands
// after the first work in the folder that passed them, held open. Checks that
// fail are made again by the next command, as the program would.
class SubstPass
{
public:
    // Whether the caller has passed requireOwnFolders() itself right before
    // the pass, which then does not ask again.
    enum class OwnFolders { ToCheck, Checked };

    explicit SubstPass(OwnFolders own = OwnFolders::ToCheck)
        : ownChecked_(own == OwnFolders::Checked)
    {}

    // Carries out one command (the arguments after the program's name).
    // Returns the message it refused or failed with (the empty string when
    // writing its listing failed), nullopt when it was done.
    std::optional<std::string> run(const std::vector<std::string> &arguments);

    // The drives folder the commands work in, once one has opened it; else null.
    const OpenDrivesFolder *drives() const { return drives_ ? &*drives_ : nullptr; }

    // The link the last command made in drives(), when it was a mapping that
    // was done: its drive's letter ('A' to 'Z') and its text. Else 0 and "".
    char madeLetter() const { return madeLetter_; }
    const std::string &madeTarget() const { return madeTarget_; }

private:
    bool ownChecked_;
    std::optional<OpenDrivesFolder> drives_;
    char madeLetter_ = 0;
    std::string madeTarget_;
};

} // namespace platform

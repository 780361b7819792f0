#pragma once

#include "platform/drives/LoginReport.h"

#include <cstdint>
#include <string>

// The restorer's start window was never visible: all its work happens in its load
// handler, which ends the program. Without a window system to satisfy, only that
// handler remains.
namespace Form1 {

// What came of one slot at a restore.
struct SlotOutcome
{
    enum class Kind {
        Unset,   // no letter: nothing to restore
        Mapped,  // Sorvane's SUBST, run here, made the mapping
        Refused, // Sorvane's SUBST, run here, refused or failed: `reason` says why
        Started, // the mapping command resolved to another program, started
    };
    Kind kind = Kind::Unset;
    std::string reason;
    bool operator==(const SlotOutcome &) const = default;
};

// Restores slot `slot`: builds its mapping command, "command.com /c SUBST
// <letter>: <short folder>", and resolves it as a start would. When it resolves
// to Sorvane's own command interpreter running Sorvane's own SUBST, that SUBST
// runs here, with the same arguments, refusals, messages and log lines, and the
// places are left to the caller; any other program is started without waiting.
// Throws platform::Error when that program cannot be started.
SlotOutcome RestoreSlot(std::int16_t slot);

// Asks first whether the folders it writes in are the user's own
// (requireOwnFolders). Restores every set slot, slot 0 first, each done before
// the next begins, from one reading of the store; then publishes the places and Wine letters once,
// from the links there are then, also when a start failed; last, it writes the
// login report: what came of each slot and why, which it returns. Throws
// platform::NotOwnedError (or platform::Error when one cannot be examined),
// before anything is done, when a folder is another user's, and
// platform::Error when a command cannot be started; the slots
// after it are then not restored. A report that cannot be written goes to platform::report.
platform::LoginReport Form_Load();

} // namespace Form1

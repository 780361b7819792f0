#pragma once

#include <cstdio>

// `sorvboot --status`: the state of every slot, from the store and the drives
// folder alone; nothing is started or changed.
namespace Status {

// Writes, with stdio (no stream object, so no C++ locale is built at a login
// program's start), one line per slot, 0 to 9: "slot<TAB>state<TAB>letter<TAB>folder<TAB>reason",
// letter and folder as stored (a tab or control character in them shown as '?');
// with the store's [Options] WinePrefixes set, a set slot's line goes on with one
// field per enabled Wine prefix, "there:<prefix>", "held:<prefix>",
// "missing:<prefix>" or "skipped:<prefix>".
// A slot that a running `sorvboot --follow` waits for is "waiting" where it
// would be "missing", the folder it waits for in the reason.
// Returns the exit status: 0 when every set slot is live or transient and, with
// prefixes enabled, no live letter is held by a prefix's own entry; 1 otherwise.
int PrintSlotStates(std::FILE *out);

// `sorvboot --last`: the login report of this session's last restore, a line
// "# <time>" and then one line per slot,
// "slot<TAB>result<TAB>letter<TAB>folder<TAB>reason", result one of "unset",
// "mapped", "skipped", "refused", "started", "failed", "not-run". Returns 0; 1
// when no restore has run in this session or its report cannot be read, which
// `errors` is told.
int PrintLastRestore(std::FILE *out, std::FILE *errors);

} // namespace Status

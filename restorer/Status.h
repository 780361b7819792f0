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
// Returns the exit status: 0 when every set slot is live and, with prefixes
// enabled, no live letter is held by a prefix's own entry; 1 otherwise.
int PrintSlotStates(std::FILE *out);

} // namespace Status

#pragma once

#include <sys/types.h>

namespace platform {

// Sees that the started program `pid`, a child of this process, is reaped as
// soon as it ends, so that it never stays a zombie while the caller goes on.
// One thread of the process, made at the first call, waits on the programs'
// pidfds; only these children are waited for, and no signal disposition
// changes. A process that has the kernel reap its children (SIGCHLD ignored or
// SA_NOCLDWAIT) gets no thread: there is nothing to wait for. Never throws: a
// program that cannot be watched is reported and runs all the same.
void reapWhenEnded(pid_t pid);

} // namespace platform

#pragma once

#include <sys/types.h>

namespace platform {

// A descriptor of the process `pid` (pidfd_open), close-on-exec, that polls
// readable once the process has ended: by then the kernel has closed its files
// and released its locks. -1 with errno set when there is none to be had
// (ESRCH: no process has that pid).
int openProcessDescriptor(pid_t pid);

} // namespace platform

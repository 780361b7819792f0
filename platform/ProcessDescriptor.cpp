#include "platform/ProcessDescriptor.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

int openProcessDescriptor(pid_t pid)
{
    // By syscall: this C library declares pidfd_open without C linkage.
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace platform

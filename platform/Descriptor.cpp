/*
 * Gives up the descriptor before closing, so a failed close isn't repeated.
 */
#include "platform/Descriptor.h"

#include <unistd.h>

namespace platform {

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int Descriptor::close()
{
    return ::close(std::exchange(fd_, -1));
}

} // namespace platform

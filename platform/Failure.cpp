/*
 * Builds the one-line text of a failed step.
 */
#include "platform/Failure.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string failureMessage(std::string_view what, const std::filesystem::path &path,
                           std::string_view reason)
{
    std::string message(what);
    message += ' ';
    message += path.string();
    message += ": ";
    message += reason;
    return message;
}

std::string systemFailure(std::string_view what, const std::filesystem::path &path)
{
    // errno is read here, so nothing that could change it may run between the failed call and this
    // one.
    return failureMessage(what, path, std::strerror(errno));
}

} // namespace platform

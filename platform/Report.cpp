/*
 * Hands a message to the one reporter held for the whole process, or to standard error while none
 * is set.
 */
#include "platform/Report.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

Reporter &currentReporter()
{
    static Reporter reporter;
    return reporter;
}

} // namespace

Reporter setReporter(Reporter reporter)
{
    return std::exchange(currentReporter(), std::move(reporter));
}

void report(std::string_view message)
{
    if (const Reporter &reporter = currentReporter()) {
        reporter(message);
        return;
    }
    // The precision bounds the print, as a string_view need not end in NUL.
    std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
}

} // namespace platform

/*
 * Puts a recording starter in place of the platform's and restores the previous one on
 * destruction, so nested objects must go in reverse order of their making.
 */
#include "tests/support/RecordedStarts.h"

namespace testing_support {

RecordedStarts::RecordedStarts()
    : previous_(platform::setProgramStarter(
          [this](std::string_view commandLine, platform::WindowStyle style) {
              starts_.push_back({std::string(commandLine), style});
          }))
{}

RecordedStarts::~RecordedStarts()
{
    platform::setProgramStarter(previous_);
}

std::vector<std::string> RecordedStarts::lines() const
{
    std::vector<std::string> result;
    for (const StartedProgram &start : starts_)
        result.push_back(start.commandLine);
    return result;
}

} // namespace testing_support

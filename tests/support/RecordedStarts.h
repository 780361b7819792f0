#pragma once

#include "platform/programs/ProgramStart.h"

#include <string>
#include <vector>

namespace testing_support {

struct StartedProgram
{
    std::string commandLine;
    platform::WindowStyle style;
    bool operator==(const StartedProgram &) const = default;
};

// Records every started command line instead of starting it, for as long as the
// object lives; the real start comes back when it goes.
class RecordedStarts
{
public:
    RecordedStarts();
    ~RecordedStarts();
    RecordedStarts(const RecordedStarts &) = delete;
    RecordedStarts &operator=(const RecordedStarts &) = delete;

    const std::vector<StartedProgram> &starts() const { return starts_; }
    std::vector<std::string> lines() const;

private:
    std::vector<StartedProgram> starts_;
    platform::ProgramStarter previous_;
};

} // namespace testing_support

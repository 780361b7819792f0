#pragma once

#include "tests/support/RunProgram.h"

#include <filesystem>
#include <string_view>

namespace hostile {

// Runs a command line as startProgram would start it (resolved the same way, no
// shell), but waits for it, with its output caught in files under `scratch`, so
// that a test sees the whole effect of a started command.
testing_support::Finished runLine(std::string_view line, const std::filesystem::path &scratch);

} // namespace hostile

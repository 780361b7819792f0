#pragma once

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

namespace fuzzing {

// Ends the run when a property does not hold, so that libFuzzer keeps the input
// as a crash and a replay fails on it; `what` says which property broke.
inline void require(bool holds, std::string_view what)
{
    if (holds)
        return;
    std::cerr << "property broken: " << what << '\n';
    std::abort();
}

// The fields of a fuzz input, separated by the byte 0x01: at most `count` of
// them, the last taking the rest of the input. The separator is a byte no name,
// value or line under test needs, so the fields still carry NUL, CR and LF.
inline std::vector<std::string_view> fields(std::string_view input, std::size_t count)
{
    std::vector<std::string_view> result;
    while (result.size() + 1 < count) {
        const std::size_t separator = input.find('\x01');
        if (separator == std::string_view::npos)
            break;
        result.push_back(input.substr(0, separator));
        input.remove_prefix(separator + 1);
    }
    result.push_back(input);
    return result;
}

} // namespace fuzzing

#pragma once

#include <stdexcept>

namespace platform {

// What a failing platform operation raises. Only the handlers that the design
// names catch it; anywhere else it ends the program with its text.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform

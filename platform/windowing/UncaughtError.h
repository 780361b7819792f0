#pragma once

#include <exception>

namespace windowing {

// What the program does with an error that no handler catches: shows its text in
// a critical message box (code 16) and, once that is answered, ends the program
// with status 1 (EndProgram).
void reportUncaughtError(const std::exception &error);

} // namespace windowing

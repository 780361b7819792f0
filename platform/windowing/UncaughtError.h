#pragma once

#include <QString>
#include <exception>

namespace windowing {

// What the program does with an error that no handler catches: shows
// uncaughtErrorText in a critical message box (code 16) and, once that is
// answered, ends the program with status 1 (EndProgram).
void reportUncaughtError(const std::exception &error);

// The text of that box: a Japanese line saying what the user has met, chosen by
// the kind of a platform::Error, then the error's own text (the path and the
// system's reason) as the technical detail on a second line. An error about
// another user's file or folder (platform::NotOwnedError) has a line before
// them that names the file or folder and its owner.
QString uncaughtErrorText(const std::exception &error);

} // namespace windowing

#pragma once

#include "store/Module1.h"

#include <cstdint>
#include <string>

// The manager's part of Module1: its start-up procedure and the two values that
// carry choices between its windows.
namespace Module1 {

// The slot whose row was selected when the create/change command last ran (0 to
// 9); read by the create dialog. Starts at 0.
extern std::int16_t SelectedSlot;

// The folder of the last OK in the folder picker; never cleared. Starts empty.
extern std::string SelectedFolder;

// The start-up procedure: shows the main window modeless and returns. Throws
// platform::NotOwnedError, before any window, when a folder the manager writes
// in (see platform::requireOwnFolders), the store or its lock is another user's;
// else what loading the window throws.
void Main();

} // namespace Module1

#pragma once

// The restorer's start window was never visible: all its work happens in its load
// handler, which ends the program. Without a window system to satisfy, only that
// handler remains.
namespace Form1 {

// Starts the mapping command of every set slot, slot 0 first, without waiting.
// Throws platform::Error when a command cannot be started; the slots after it
// are then not restored.
void Form_Load();

} // namespace Form1

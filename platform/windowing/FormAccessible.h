#pragma once

namespace windowing {

// What a screen reader is told a form is: the program's main window, which the
// accessibility bus calls a frame, or one of its dialogs.
enum class AccessibleRole { Frame, Dialog };

// Makes the accessibility layer describe every form by its AccessibleRole. Qt
// would describe a plain top-level widget as a filler, which tells a screen
// reader nothing. Safe to call more than once; needs no application object.
void describeFormsToScreenReaders();

} // namespace windowing

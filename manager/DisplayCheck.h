#pragma once

// Whether the windows have somewhere to go: a Qt platform named in
// QT_QPA_PLATFORM, or an X display (DISPLAY) or a Wayland display
// (WAYLAND_DISPLAY) in the environment, each set and not empty. Qt itself
// would abort without one.
bool DisplayNamed();

// The manager's one line on standard error when it has no display, in Japanese
// and in English.
extern const char *const NoDisplayMessage;

// Ends the program with NoDisplayMessage and exit status 1 when DisplayNamed is
// false; returns otherwise. Called before the application object exists.
void RequireDisplay();

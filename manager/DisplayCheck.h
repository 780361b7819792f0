#pragma once

#include <string_view>

// Whether the windows have somewhere to go, from the values of QT_QPA_PLATFORM
// (a Qt platform), DISPLAY (an X display) and WAYLAND_DISPLAY (a Wayland
// display): one of them not empty. Qt itself would abort without one. An unset
// variable reads as empty.
bool DisplayNamed(std::string_view platform, std::string_view x11, std::string_view wayland);

// The manager's one line on standard error when it has no display, in Japanese
// and in English.
extern const char *const NoDisplayMessage;

// Ends the program with NoDisplayMessage and exit status 1 when the environment
// names no display (DisplayNamed); returns otherwise. Called before the
// application object exists.
void RequireDisplay();

#pragma once

namespace platform {

// How a started program is shown: the design's window style, here the fate of
// its standard streams.
enum class WindowStyle : int {
    Hidden = 0, // standard streams on /dev/null
    Normal = 1, // standard output and error inherited, for a program the user sees
};

} // namespace platform

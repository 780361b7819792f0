#pragma once

#include <QRect>

namespace windowing {

// The primary screen's rectangle on the desktop, in pixels; what window positions
// in twips are relative to. Throws platform::Error when there is no screen.
QRect primaryScreenGeometry();

} // namespace windowing

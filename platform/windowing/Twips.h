#pragma once

#include <QRect>
#include <cmath>

namespace windowing {

// Geometry is designed in twips: 1/1440 inch, 15 to the pixel at 96 dots per inch.
// One device-independent pixel stands for 15 twips, so Qt's own scaling keeps the
// designed layout right on high-density screens.
inline constexpr int TwipsPerPixel = 15;

// The nearest whole pixel to `twips`.
inline int pixelsFromTwips(float twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

inline float twipsFromPixels(int pixels)
{
    return static_cast<float>(pixels * TwipsPerPixel);
}

// A control's rectangle, designed in twips, in pixels of its parent.
inline QRect rectFromTwips(int left, int top, int width, int height)
{
    return QRect(pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width),
                 pixelsFromTwips(height));
}

} // namespace windowing

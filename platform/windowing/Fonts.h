#pragma once

#include <QFont>

namespace windowing {

// "ＭＳ ゴシック" (fixed pitch) at `points`, asked for by name, with the Japanese
// fonts of a Linux desktop behind it: IPAGothic, then Noto Sans CJK JP.
QFont msGothic(qreal points);

// "ＭＳ Ｐゴシック" (proportional) at `points`, with IPAPGothic, then Noto Sans CJK
// JP behind it.
QFont msPGothic(qreal points);

// Puts the Japanese fonts behind the application's default font, so that texts
// in the default font render on a desktop whose default font has no Japanese.
// Call once, after the application object is made.
void useJapaneseFallbacks();

} // namespace windowing

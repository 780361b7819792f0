/*
 * Builds fonts from ordered family lists; Qt goes on to a later family when an earlier one is
 * missing or lacks a character.
 */
#include "platform/windowing/Fonts.h"

#include <QApplication>
#include <QStringList>

namespace windowing {

namespace {

const QString NotoSansCjk = QStringLiteral("Noto Sans CJK JP");

QFont fontOf(const QStringList &families, qreal points)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

QFont msGothic(qreal points)
{
    return fontOf({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), NotoSansCjk},
                  points);
}

QFont msPGothic(qreal points)
{
    return fontOf({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), NotoSansCjk},
                  points);
}

void useJapaneseFallbacks()
{
    QFont font = QApplication::font();
    // The present family stays first, so only characters it lacks come from the Japanese fonts.
    font.setFamilies({font.family(), QStringLiteral("IPAPGothic"), NotoSansCjk});
    QApplication::setFont(font);
}

} // namespace windowing

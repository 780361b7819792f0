/*
 * Turns the bytes of a file name into display text.
 */
#include "platform/windowing/FileNameText.h"

#include <QByteArray>
#include <QFile>

namespace windowing {

QString fileNameText(std::string_view name)
{
    QString text = QFile::decodeName(QByteArray(name.data(), qsizetype(name.size())));
    const QChar returnMark(0x21B5);
    // A CR LF pair becomes two marks, one for each character.
    return text.replace(QChar(u'\r'), returnMark).replace(QChar(u'\n'), returnMark);
}

} // namespace windowing

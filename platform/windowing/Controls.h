#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace windowing {

// A push button named `objectName` at `place` (pixels in `parent`). Enter and Esc
// press it only when the window makes it its default or cancel button itself:
// the windows have none unless they say so.
QPushButton *CommandButton(QWidget *parent, const char *objectName, const QString &caption,
                           QRect place);

// A label named `objectName` at `place` (pixels in `parent`).
QLabel *Label(QWidget *parent, const char *objectName, const QString &caption, QRect place);

} // namespace windowing

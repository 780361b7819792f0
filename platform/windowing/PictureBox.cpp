#include "platform/windowing/PictureBox.h"

#include <QPainter>
#include <qdrawutil.h>

namespace windowing {

PictureBox::PictureBox(QWidget *parent, const char *objectName, const QPixmap &picture,
                       QPoint topLeft)
    : QLabel(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setPixmap(picture);
    const QSize pictureSize = picture.deviceIndependentSize().toSize();
    setGeometry(QRect(topLeft, pictureSize + QSize(2 * BorderPixels, 2 * BorderPixels)));
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect inner = rect().adjusted(BorderPixels, BorderPixels, -BorderPixels, -BorderPixels);
    // With the focus the highlight takes the border's place: the picture fills
    // the box, so a dotted rectangle over it would hide its edge.
    if (hasFocus())
        painter.fillRect(rect(), palette().color(QPalette::Highlight));
    else
        qDrawWinPanel(&painter, rect(), palette(), true);
    painter.fillRect(inner, palette().color(QPalette::Window));
    painter.drawPixmap(inner.topLeft(), pixmap());
}

} // namespace windowing

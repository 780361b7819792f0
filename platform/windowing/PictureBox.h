#pragma once

#include <QLabel>
#include <QPixmap>

namespace windowing {

// A picture box: a picture centred in a sunken border two pixels wide, as large
// as the picture and its border. It is a tab stop and shows that it holds the
// focus by drawing its border in the palette's highlight colour; it has no action
// of its own, so a key it is given goes on to its window. A label underneath,
// so that a screen reader meets it as a graphic.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    // Placed at `topLeft` in `parent`, sized to `picture` and the border.
    PictureBox(QWidget *parent, const char *objectName, const QPixmap &picture, QPoint topLeft);

    static constexpr int BorderPixels = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace windowing

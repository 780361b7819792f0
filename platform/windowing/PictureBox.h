#pragma once

#include <QPixmap>
#include <QWidget>

namespace windowing {

// A picture box: a picture centred in a sunken border two pixels wide, as large
// as the picture and its border. It is a tab stop and shows that it holds the
// focus by drawing its border in the palette's highlight colour; it has no action
// of its own, so a key it is given goes on to its window.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    // Placed at `topLeft` in `parent`, sized to `picture` and the border.
    PictureBox(QWidget *parent, const char *objectName, const QPixmap &picture, QPoint topLeft);

    static constexpr int BorderPixels = 2;

    const QPixmap &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace windowing

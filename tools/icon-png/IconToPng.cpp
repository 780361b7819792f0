// Build tool: writes a PNG of the program icon for the desktop's icon theme,
// from one of the designed XPM pictures as it is, or from the scalable picture
// rendered at SIZE x SIZE pixels.
//     sorvane_icon_png <picture.xpm> <picture.png>
//     sorvane_icon_png <picture.svg> <picture.png> <size>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

QImage rendered(const char *svgPath, int size)
{
    QSvgRenderer renderer(QString::fromLocal8Bit(svgPath));
    if (!renderer.isValid())
        return {};
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    const int size = argc == 4 ? std::atoi(argv[3]) : 0;
    if ((argc != 3 && argc != 4) || (argc == 4 && size <= 0)) {
        std::fprintf(stderr, "usage: %s <picture.xpm> <picture.png>\n", argv[0]);
        std::fprintf(stderr, "       %s <picture.svg> <picture.png> <size>\n", argv[0]);
        return 2;
    }
    const QImage picture =
        argc == 4 ? rendered(argv[1], size) : QImage(QString::fromLocal8Bit(argv[1]), "XPM");
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read the picture %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

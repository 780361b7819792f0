// The manager's floor: the least a program can do to show the main window's
// texts. A bare Qt 6 window, straight on Qt, that draws every text the main
// window shows (title, menu titles, label, the ten rows, the button captions)
// in the same fonts and at the same places, with no widget, layout or style
// of its own, opened where the manager opens. Usage: floor_window FOLDER_ROOT,
// the root of the folders of the ten slots that the benchmark's store maps
// (letters A to J).
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int ClientWidth = 400;  // 6000 twips at 15 per pixel
constexpr int ClientHeight = 199; // 2985 twips

QRect twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

QFont gothic()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Normal);
    return font;
}

class BareWindow : public QWidget
{
public:
    explicit BareWindow(const QString &folderRoot)
    {
        for (int slot = 0; slot < 10; ++slot)
            rows_.append(folderRoot + QStringLiteral("/folder") + QString::number(slot) +
                         QStringLiteral(" →  ") + QChar(u'A' + slot) + QStringLiteral(":"));
        menuHeight_ = QFontMetrics(font()).height() + 8;
        setWindowTitle(QStringLiteral("Sorvane"));
        resize(ClientWidth, ClientHeight + menuHeight_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        painter.drawText(QRect(8, 0, 100, menuHeight_), flags, QStringLiteral("ファイル(&F)"));
        painter.drawText(QRect(108, 0, 100, menuHeight_), flags, QStringLiteral("ヘルプ(&H)"));
        painter.translate(0, menuHeight_);
        const QString captions[] = {QStringLiteral("作成(&N)"), QStringLiteral("削除(&D)"),
                                    QStringLiteral("終了(&X)")};
        for (int i = 0; i < 3; ++i)
            painter.drawText(twips(4560, 480 + 840 * i, 1215, 495),
                             Qt::AlignCenter | Qt::TextShowMnemonic, captions[i]);
        painter.setFont(gothic());
        painter.drawText(twips(240, 120, 3015, 255), flags,
                         QStringLiteral("現在の仮想HDD設定状況"));
        const QRect list = twips(240, 360, 4095, 2400);
        painter.fillRect(list, palette().base());
        const int rowHeight = painter.fontMetrics().height();
        for (int row = 0; row < rows_.size(); ++row)
            painter.drawText(list.left() + 2, list.top() + 2 + row * rowHeight, list.width() - 4,
                             rowHeight, Qt::AlignLeft | Qt::AlignVCenter, rows_[row]);
    }

private:
    QStringList rows_;
    int menuHeight_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The manager's own font choice: the platform's font, Japanese fallbacks after it.
    QFont font = QApplication::font();
    font.setFamilies(
        {font.family(), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(font);
    BareWindow window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    // The manager opens centred on the primary screen; so does the floor, so
    // that the window system places both alike (a moved window has its frame
    // asked for before it is mapped).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.x() + (screen.width() - window.width()) / 2,
                screen.y() + (screen.height() - window.height()) / 2);
    window.show();
    return app.exec();
}

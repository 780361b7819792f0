// The manager's floor: a bare Qt 6 window with the main window's widgets and
// texts, built straight on Qt without the project's windowing layer, that ends
// at its first paint.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// Twips at 15 per pixel, as the manager places its controls.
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
    return font;
}

class FirstPaintQuits : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Sorvane"));

    auto *menuBar = new QMenuBar(&window);
    QMenu *file = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("エクスプローラー(&E)"));
    file->addSeparator();
    file->addAction(QStringLiteral("Sorvaneの終了(&X)"));
    QMenu *help = menuBar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(QStringLiteral("Sorvaneのヘルプ(&H)"))->setEnabled(false);
    help->addSeparator();
    help->addAction(QStringLiteral("このプログラムについて(&A)"));

    auto *client = new QWidget(&window);
    client->setFixedSize(400, 199);
    auto *list = new QListWidget(client);
    list->setGeometry(twips(240, 360, 4095, 2400));
    list->setFont(gothic());
    for (int slot = 0; slot < 10; ++slot)
        list->addItem(QString::number(slot) + QStringLiteral("  未設定"));
    const QString captions[] = {QStringLiteral("作成(&N)"), QStringLiteral("削除(&D)"),
                                QStringLiteral("終了(&X)")};
    for (int i = 0; i < 3; ++i)
        (new QPushButton(captions[i], client))->setGeometry(twips(4560, 480 + 840 * i, 1215, 495));
    auto *label = new QLabel(QStringLiteral("現在の仮想HDD設定状況"), client);
    label->setGeometry(twips(240, 120, 3015, 255));
    label->setFont(gothic());

    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(client, 0, Qt::AlignLeft | Qt::AlignTop);

    FirstPaintQuits quits;
    window.installEventFilter(&quits);
    window.show();
    return app.exec();
}

#include "manager/ManagerStyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QtTest>

namespace {

// Fusion, counting how often it is asked for a standard pixmap.
class CountingStyle : public QProxyStyle
{
public:
    CountingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption *option,
                           const QWidget *widget) const override
    {
        ++asked;
        return QProxyStyle::standardPixmap(standardPixmap, option, widget);
    }

    mutable int asked = 0;
};

QImage pictureOf(const QIcon &icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class ManagerStyleTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        base_ = new CountingStyle;
        style_ = new ManagerStyle;
        style_->setBaseStyle(base_);
        QApplication::setStyle(style_);
    }

    // A menu bar whose titles fit never shows its overflow button: making and
    // showing it asks the base style for no picture.
    void menuBarThatFitsTakesNoPicture()
    {
        QWidget window;
        auto *menuBar = new QMenuBar(&window);
        menuBar->addMenu(QStringLiteral("ファイル(&F)"));
        menuBar->addMenu(QStringLiteral("ヘルプ(&H)"));
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(base_->asked, 0);
    }

    void overflowIconIsTheBaseStylesPicture_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("standardPixmap");
        QTest::addColumn<int>("side");

        QTest::newRow("horizontal, 16") << QStyle::SP_ToolBarHorizontalExtensionButton << 16;
        QTest::newRow("horizontal, 8") << QStyle::SP_ToolBarHorizontalExtensionButton << 8;
        QTest::newRow("horizontal, 32") << QStyle::SP_ToolBarHorizontalExtensionButton << 32;
        QTest::newRow("vertical, 16") << QStyle::SP_ToolBarVerticalExtensionButton << 16;
        QTest::newRow("vertical, 11") << QStyle::SP_ToolBarVerticalExtensionButton << 11;
    }

    // Once asked for, the picture, its sizes and its drawing are those of an
    // icon made from the base style's pixmap, which is asked for once.
    void overflowIconIsTheBaseStylesPicture()
    {
        QFETCH(QStyle::StandardPixmap, standardPixmap);
        QFETCH(int, side);
        const QIcon icon = style_->standardIcon(standardPixmap, nullptr, nullptr);
        QCOMPARE(base_->asked, 0);
        const QIcon expected(base_->QProxyStyle::standardPixmap(standardPixmap, nullptr, nullptr));
        QVERIFY(!icon.isNull());
        QCOMPARE(pictureOf(icon, side), pictureOf(expected, side));
        QCOMPARE(icon.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        QImage drawn(side + 4, side + 4, QImage::Format_ARGB32_Premultiplied);
        QImage drawnExpected = drawn;
        drawn.fill(Qt::white);
        drawnExpected.fill(Qt::white);
        QPainter painter(&drawn);
        icon.paint(&painter, QRect(2, 2, side, side));
        painter.end();
        QPainter painterExpected(&drawnExpected);
        expected.paint(&painterExpected, QRect(2, 2, side, side));
        painterExpected.end();
        QCOMPARE(drawn, drawnExpected);
        QCOMPARE(base_->asked, 1);
    }

    // Pictures added to it join the base style's, as they would join an icon
    // made from its pixmap.
    void addedPicturesJoinIt()
    {
        QIcon icon =
            style_->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr);
        QIcon expected(base_->QProxyStyle::standardPixmap(
            QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr));
        QPixmap large(32, 32);
        large.fill(Qt::red);
        icon.addPixmap(large);
        expected.addPixmap(large);
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        QCOMPARE(pictureOf(icon, 32), pictureOf(expected, 32));
        QCOMPARE(pictureOf(icon, 16), pictureOf(expected, 16));
    }

    // Any other icon is the base style's own.
    void otherIconsAreTheBaseStyles()
    {
        const QIcon icon = style_->standardIcon(QStyle::SP_ArrowUp, nullptr, nullptr);
        QCOMPARE(pictureOf(icon, 16),
                 pictureOf(base_->QProxyStyle::standardIcon(QStyle::SP_ArrowUp), 16));
    }

private:
    CountingStyle *base_ = nullptr;
    ManagerStyle *style_ = nullptr;
};

QTEST_MAIN(ManagerStyleTest)
#include "ManagerStyleTest.moc"

/*
 * Checks the delegate that makes list rows exactly as high as their text and remembers the sizes
 * it has measured. init() builds a list of ten rows over a style that counts measurements. The
 * size tests ask the delegate for a row's size and compare it with what a plain delegate measures
 * afresh; the last test reads the style's counter.
 */
#include "manager/TextHighRows.h"

#include <QListWidget>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QtTest>
#include <memory>

namespace {

// Fusion, counting how often it is asked for the size of an item view's row.
class CountingStyle : public QProxyStyle
{
public:
    // A fixed base style keeps the measured sizes from depending on the desktop's own style.
    CountingStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_ItemViewItem)
            ++rowsMeasured;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    // Mutable because sizeFromContents() is const and still has to count.
    mutable int rowsMeasured = 0;
};

enum class Change { Text, Font, Icon, IconSize };

} // namespace

// Lets the test table carry a Change in a column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Change)

class TextHighRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        style_ = std::make_unique<CountingStyle>();
        list_ = std::make_unique<QListWidget>();
        // setStyle() takes no ownership, so style_ must outlive the list; cleanup() destroys the
        // list first for that reason.
        list_->setStyle(style_.get());
        list_->setItemDelegate(TextHighRows(list_.get()));
        list_->setIconSize(QSize(12, 12));
        list_->resize(300, 200);
        for (int row = 0; row < 10; ++row)
            list_->addItem(QStringLiteral("/home/user/フォルダ%1 →  %2:")
                               .arg(QString(row, u'x'))
                               .arg(QChar(u'A' + row)));
    }

    void cleanup()
    {
        list_.reset();
        style_.reset();
    }

    // A row is as wide as the style makes it and as high as its text.
    void rowIsTextHigh()
    {
        QListWidgetItem *item = list_->item(3);
        item->setIcon(QIcon(QPixmap(16, 16)));
        QCOMPARE(sizeOf(item), expectedSizeOf(item));
        QCOMPARE(sizeOf(item).height(), list_->fontMetrics().height());
    }

    void sizeFollowsTheRow_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("longer text") << Change::Text;
        QTest::newRow("larger font") << Change::Font;
        QTest::newRow("icon added") << Change::Icon;
        QTest::newRow("larger icons") << Change::IconSize;
    }

    // Whatever changes the style's size of a row is measured again.
    void sizeFollowsTheRow()
    {
        QFETCH(Change, change);
        QListWidgetItem *item = list_->item(2);
        const QSize before = sizeOf(item);
        switch (change) {
        case Change::Text:
            item->setText(item->text() + QStringLiteral("/もっと長い名前"));
            break;
        case Change::Font: {
            QFont font = list_->font();
            font.setPointSizeF(font.pointSizeF() * 2);
            list_->setFont(font);
            break;
        }
        case Change::Icon:
            item->setIcon(QIcon(QPixmap(16, 16)));
            break;
        case Change::IconSize:
            // The pixmap is larger than both icon sizes because QIcon doesn't scale a pixmap up:
            // the icon is 12 pixels wide before the change and 48 after it.
            item->setIcon(QIcon(QPixmap(64, 64)));
            // The result is dropped on purpose: this call has the delegate measure the row with
            // the small icon, so that a remembered size exists which the new icon size must
            // replace.
            sizeOf(item);
            list_->setIconSize(QSize(48, 48));
            break;
        }
        const QSize after = sizeOf(item);
        QCOMPARE(after, expectedSizeOf(item));
        // Shows that the change really alters the size; otherwise a stale size would pass the
        // comparison above.
        QVERIFY(after != before);
    }

    // Laying the list out and painting it again and again measures each row once.
    void eachRowIsMeasuredOnce()
    {
        list_->show();
        QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
        for (int paint = 0; paint < 3; ++paint)
            list_->viewport()->repaint();
        list_->doItemsLayout();
        list_->viewport()->repaint();
        // The counter has run since init(): ten rows measured once each make 10, and the second
        // layout and the repaints add nothing.
        QCOMPARE(style_->rowsMeasured, 10);
    }

private:
    QStyleOptionViewItem optionFor() const
    {
        // initFrom() sets neither the icon size nor the item font, so they are copied from the
        // list, at their current values on each call.
        QStyleOptionViewItem option;
        option.initFrom(list_.get());
        option.widget = list_.get();
        option.decorationSize = list_->iconSize();
        option.font = list_->font();
        option.fontMetrics = list_->fontMetrics();
        return option;
    }

    QSize sizeOf(QListWidgetItem *item) const
    {
        return list_->itemDelegate()->sizeHint(optionFor(), list_->indexFromItem(item));
    }

    QSize expectedSizeOf(QListWidgetItem *item) const
    {
        // The plain delegate measures through the list's style as well and so raises rowsMeasured;
        // a test that counts must not call this.
        QStyledItemDelegate plain;
        QSize size = plain.sizeHint(optionFor(), list_->indexFromItem(item));
        size.setHeight(list_->fontMetrics().height());
        return size;
    }

    std::unique_ptr<CountingStyle> style_;
    std::unique_ptr<QListWidget> list_;
};

QTEST_MAIN(TextHighRowsTest)
#include "TextHighRowsTest.moc"

#include "manager/TextHighRows.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

namespace {

// What the style's size of a row depends on: the row's text in its font, its
// icon's size and place, the item's features (an icon, a check box, wrapping
// and the width it wraps in), the direction, the style and the screen's
// resolution the font is measured at.
struct RowKey
{
    QString text;
    QFont font;
    int features = 0;
    QSize decorationSize;
    int decorationPosition = 0;
    int direction = 0;
    int wrapWidth = -1;
    const void *style = nullptr;
    int dpi = 0;
    qreal pixelRatio = 1;

    bool operator==(const RowKey &other) const = default;
};

size_t qHash(const RowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.features, key.decorationSize.width(),
                      key.decorationSize.height(), key.wrapWidth, key.style, key.dpi);
}

class TextHighRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = styleSize(option, index);
        size.setHeight(option.fontMetrics.height());
        return size;
    }

private:
    // Rows that are no longer shown are not kept for ever: the list holds ten.
    static constexpr qsizetype KeptSizes = 64;

    QSize styleSize(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        if (index.data(Qt::SizeHintRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget *widget = item.widget;
        RowKey key{item.text,
                   item.font,
                   int(item.features),
                   item.decorationSize,
                   int(item.decorationPosition),
                   int(item.direction),
                   item.features.testFlag(QStyleOptionViewItem::WrapText) ? item.rect.width() : -1,
                   widget ? widget->style() : nullptr,
                   widget ? widget->logicalDpiY() : 0,
                   widget ? widget->devicePixelRatioF() : 1};
        if (const auto found = sizes_.constFind(key); found != sizes_.cend())
            return *found;
        if (sizes_.size() >= KeptSizes)
            sizes_.clear();
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        sizes_.insert(std::move(key), size);
        return size;
    }

    mutable QHash<RowKey, QSize> sizes_;
};

} // namespace

QAbstractItemDelegate *TextHighRows(QObject *parent)
{
    return new TextHighRowDelegate(parent);
}

#include "manager/SlotStateIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

using platform::SlotState;

// Every colour has a relative luminance of 0.23 to 0.25: at least 3:1 against a
// white list and against one as dark as #353535 (darker ones only add to it),
// and as much for the white sign on it. The hue tells the states apart at a
// glance, the sign for everyone.
QColor discColour(SlotState state)
{
    switch (state) {
    case SlotState::Live:
        return QColor(0x2f, 0x9d, 0x43);
    case SlotState::Transient:
        return QColor(0x13, 0x96, 0x9a);
    case SlotState::Elsewhere:
        return QColor(0x2c, 0x8d, 0xe3);
    case SlotState::Unmapped:
        return QColor(0xbd, 0x7b, 0x00);
    case SlotState::Waiting:
        return QColor(0x6f, 0x84, 0xc8);
    case SlotState::Missing:
        return QColor(0xeb, 0x5a, 0x0c);
    case SlotState::Taken:
    case SlotState::BadLetter:
        return QColor(0xe5, 0x50, 0x50);
    case SlotState::Unsafe:
        return QColor(0xad, 0x66, 0xe0);
    case SlotState::Unset:
        break;
    }
    return QColor(0x89, 0x89, 0x89);
}

// The sign on the disc, in a 16 x 16 box.
QPainterPath sign(SlotState state)
{
    QPainterPath path;
    switch (state) {
    case SlotState::Live:
        path.moveTo(4.6, 8.4);
        path.lineTo(7.0, 10.8);
        path.lineTo(11.4, 5.6);
        break;
    case SlotState::Transient:
        // A clock's hands: the drive is there until the session's time runs out.
        path.moveTo(8.0, 4.2);
        path.lineTo(8.0, 8.4);
        path.lineTo(11.0, 10.2);
        break;
    case SlotState::Elsewhere:
        path.moveTo(4.5, 8);
        path.lineTo(11, 8);
        path.moveTo(8.3, 5.2);
        path.lineTo(11.2, 8);
        path.lineTo(8.3, 10.8);
        break;
    case SlotState::Unmapped:
        path.moveTo(4.8, 8);
        path.lineTo(11.2, 8);
        break;
    case SlotState::Waiting:
        // Three dots: the folder is awaited.
        for (const qreal x : {4.6, 8.0, 11.4}) {
            path.moveTo(x, 8.0);
            path.lineTo(x, 8.1);
        }
        break;
    case SlotState::Missing:
        path.moveTo(5.7, 6.3);
        path.cubicTo(5.7, 3.6, 10.3, 3.6, 10.3, 6.3);
        path.cubicTo(10.3, 7.9, 8.0, 7.9, 8.0, 9.4);
        path.moveTo(8.0, 11.9);
        path.lineTo(8.0, 12.0);
        break;
    case SlotState::Taken:
        path.moveTo(5.0, 5.0);
        path.lineTo(11.0, 11.0);
        path.moveTo(11.0, 5.0);
        path.lineTo(5.0, 11.0);
        break;
    case SlotState::Unsafe:
        // A padlock, open: what the links lead to is not the user's to trust.
        path.addRect(5.0, 7.6, 6.0, 4.4);
        path.moveTo(6.4, 7.6);
        path.lineTo(6.4, 5.6);
        path.cubicTo(6.4, 3.6, 9.6, 3.6, 9.6, 5.6);
        break;
    case SlotState::BadLetter:
        path.moveTo(8, 4.2);
        path.lineTo(8, 8.8);
        path.moveTo(8, 11.8);
        path.lineTo(8, 11.9);
        break;
    case SlotState::Unset:
        break;
    }
    return path;
}

class StateIconEngine : public QIconEngine
{
public:
    StateIconEngine(SlotState state, SlotReach reach) : state_(state), reach_(reach) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 16.0, side / 16.0);
        QColor colour = discColour(state_);
        if (mode == QIcon::Disabled)
            colour.setAlphaF(0.45);
        if (state_ == SlotState::Unset) {
            painter->setPen(QPen(colour, 2.4));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(QPointF(8, 8), 5.6, 5.6);
        } else {
            painter->setPen(QPen(colour.darker(140), 1.0));
            painter->setBrush(colour);
            painter->drawEllipse(QPointF(8, 8), 7.0, 7.0);
            painter->setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(sign(state_));
        }
        if (reach_ == SlotReach::NotEverywhere) {
            // The amber of unmapped, for a letter that is partly not there, in a
            // white rim like the signs', which parts it from the disc under it;
            // kept clear of the sign, which still tells the state.
            QColor badge = discColour(SlotState::Unmapped);
            if (mode == QIcon::Disabled)
                badge.setAlphaF(0.45);
            painter->setPen(QPen(Qt::white, 1.2));
            painter->setBrush(badge);
            painter->drawEllipse(QPointF(12.4, 12.4), 3.2, 3.2);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new StateIconEngine(state_, reach_); }

private:
    SlotState state_;
    SlotReach reach_;
};

class TextHighRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(option.fontMetrics.height());
        return size;
    }
};

} // namespace

QIcon SlotStateIcon(SlotState state, SlotReach reach)
{
    return QIcon(new StateIconEngine(state, reach));
}

QAbstractItemDelegate *TextHighRows(QObject *parent)
{
    return new TextHighRowDelegate(parent);
}

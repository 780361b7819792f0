#include "manager/ManagerStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// An icon whose picture is the base style's standard pixmap, asked for the
// first time anything needs the picture (to draw it, measure it or list its
// sizes, or to add to it); from then on it answers as an icon made from that
// pixmap would.
class DeferredPixmapEngine : public QIconEngine
{
public:
    DeferredPixmapEngine(QStyle *style, QStyle::StandardPixmap standardPixmap,
                         const QWidget *widget)
        : style_(style), standardPixmap_(standardPixmap), widget_(const_cast<QWidget *>(widget))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    bool isNull() override { return icon().isNull(); }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon();
        icon_.addPixmap(pixmap, mode, state);
    }

    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        icon();
        icon_.addFile(fileName, size, mode, state);
    }

    QIconEngine *clone() const override { return new DeferredPixmapEngine(*this); }

private:
    // The picture; empty when the style has gone before it was asked for.
    const QIcon &icon()
    {
        if (!taken_ && style_) {
            icon_ = QIcon(style_->standardPixmap(standardPixmap_, nullptr, widget_));
            taken_ = true;
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap standardPixmap_;
    QPointer<QWidget> widget_;
    QIcon icon_;
    bool taken_ = false;
};

} // namespace

QIcon ManagerStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // An option lives only for this call, so a request with one is answered now.
    if (option)
        return QIcon(baseStyle()->standardPixmap(standardIcon, option, widget));
    return QIcon(new DeferredPixmapEngine(baseStyle(), standardIcon, widget));
}

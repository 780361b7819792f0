/*
 * Takes a top-level window through load, show and unload, and converts its geometry between twips
 * and pixels. Show loads the form on first use and, when modal, waits in a local event loop that
 * Unload or the destructor ends. Unload and the close box share one path: Unload closes the
 * widget, and closeEvent calls Unload unless the form is already unloaded.
 */
#include "platform/windowing/Form.h"

#include "platform/PlatformError.h"
#include "platform/windowing/FocusReturn.h"
#include "platform/windowing/Screen.h"
#include "platform/windowing/ScreenOrigin.h"
#include "platform/windowing/Twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QWindow>

namespace windowing {

Form::Form() : QWidget(nullptr)
{
    describeFormsToScreenReaders();
}

Form::~Form()
{
    // A modal show must not wait for a form that no longer exists.
    if (modalLoop_)
        modalLoop_->quit();
}

void Form::Show(ShowMode mode)
{
    if (unloaded_)
        throw platform::Error("an unloaded window cannot be shown again");
    if (mode == ShowMode::Modal && isVisible())
        throw platform::Error("a shown window cannot be shown modally");
    load();
    if (unloaded_)
        return; // its load handler unloaded it
    if (mode == ShowMode::Modeless) {
        bringToFront();
        return;
    }
    const FocusReturn focusReturn;
    setOwner(focusReturn.owner());
    setWindowModality(Qt::ApplicationModal);
    bringToFront();
    QEventLoop loop;
    modalLoop_ = &loop;
    const QPointer<Form> self(this);
    loop.exec(QEventLoop::DialogExec);
    // By now the form may be deleted; when it is not, its loop is over all the same.
    if (self)
        modalLoop_ = nullptr;
}

void Form::bringToFront()
{
    show();
    raise();
    activateWindow();
}

void Form::setOwner(QWidget *owner)
{
    // A form with a taskbar button of its own keeps it: an owned window loses it
    // on most desktops.
    if (!owner || windowType() == Qt::Window)
        return;
    // Forces the native window into being; before the first show windowHandle() would otherwise be
    // null.
    winId();
    if (QWindow *ownerWindow = owner->windowHandle())
        windowHandle()->setTransientParent(ownerWindow);
}

void Form::load()
{
    if (loaded_)
        return;
    // Set before the handler runs, so a Show from inside Form_Load does not load again.
    loaded_ = true;
    Form_Load();
    if (startUpPosition_ == StartUpPosition::CenterScreen) {
        // Centred after Form_Load, so a size set there counts. On a screen 1080 pixels high, a
        // form of 300 gets 16200 / 2 - 4500 / 2 = 5850 twips, which is pixel 390.
        setTop(ScreenHeight() / 2 - Height() / 2);
        setLeft(ScreenWidth() / 2 - Width() / 2);
    }
}

bool Form::Unload()
{
    if (unloaded_)
        return true;
    if (unloading_)
        return false;
    std::int16_t Cancel = 0;
    unloading_ = true;
    try {
        Form_Unload(Cancel);
    } catch (...) {
        // Without this reset a handler that threw once would make every later Unload return false.
        unloading_ = false;
        throw;
    }
    unloading_ = false;
    if (Cancel != 0)
        return false;
    // Set before close(), because closeEvent would otherwise call Unload again and run the handler
    // a second time.
    unloaded_ = true;
    close();
    if (modalLoop_) {
        modalLoop_->quit();
        modalLoop_ = nullptr;
    }
    // Deferred, since the caller may be closeEvent or another method of this form that is still
    // running.
    deleteLater();
    return true;
}

void Form::closeEvent(QCloseEvent *event)
{
    if (unloaded_ || Unload())
        event->accept();
    else
        event->ignore();
}

float Form::Left() const
{
    return twipsFromPixels(frameGeometry().x() - primaryScreenGeometry().x());
}

float Form::Top() const
{
    return twipsFromPixels(frameGeometry().y() - primaryScreenGeometry().y());
}

float Form::Width() const
{
    return twipsFromPixels(frameGeometry().width());
}

float Form::Height() const
{
    return twipsFromPixels(frameGeometry().height());
}

void Form::setLeft(float twips)
{
    move(primaryScreenGeometry().x() + pixelsFromTwips(twips), frameGeometry().y());
}

void Form::setTop(float twips)
{
    move(frameGeometry().x(), primaryScreenGeometry().y() + pixelsFromTwips(twips));
}

void Form::setWidth(float twips)
{
    refuseSizingWhenMinimized();
    // resize takes the inner size: 4500 twips are 300 pixels, and a frame of 10 leaves 290.
    const int frame = frameGeometry().width() - width();
    resize(pixelsFromTwips(twips) - frame, height());
}

void Form::setHeight(float twips)
{
    refuseSizingWhenMinimized();
    const int frame = frameGeometry().height() - height();
    resize(width(), pixelsFromTwips(twips) - frame);
}

void Form::setClientWidth(float twips)
{
    refuseSizingWhenMinimized();
    resize(pixelsFromTwips(twips), height());
}

void Form::setClientHeight(float twips)
{
    refuseSizingWhenMinimized();
    resize(width(), pixelsFromTwips(twips));
}

void Form::refuseSizingWhenMinimized() const
{
    if (isMinimized())
        throw platform::Error("a minimized window cannot be sized");
}

} // namespace windowing

#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace windowing {

// The owner of a message box or a modal window: the window the user was in when
// it opened. It gets the focus back when the box or window closes, even without a
// window manager, or with one that would focus another window, maybe one that a
// modal window blocks.
class FocusReturn
{
public:
    FocusReturn() : owner_(QApplication::activeWindow()) {}
    ~FocusReturn()
    {
        if (owner_ && owner_->isVisible())
            owner_->activateWindow();
    }
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

    // The owner; nullptr when no window of the program was active.
    QWidget *owner() const { return owner_; }

private:
    QPointer<QWidget> owner_;
};

} // namespace windowing

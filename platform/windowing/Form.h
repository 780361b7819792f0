#pragma once

#include "platform/windowing/FormAccessible.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>

class QEventLoop;

namespace windowing {

enum class ShowMode {
    Modeless, // Show returns at once
    Modal,    // Show returns once the form is unloaded; other windows take no input
};

enum class StartUpPosition {
    Manual,       // where the form or its load handler puts it
    CenterScreen, // centred on the screen when it is first shown
};

// A window with the load and unload lifecycle.
//
// Ownership: a form owns itself. Make it with `new` and no parent; once it is
// unloaded (Unload, or its close box) it is gone: it hides and deletes itself
// later. A later show is of a fresh form, made anew. So never delete a form and
// never keep a plain pointer to one across an event loop: keep a QPointer, or,
// for a modeless form that must exist once, a SingleInstance.
//
//     (new Form1)->Show(ShowMode::Modal); // returns once Form1 is unloaded
//
// Geometry is in twips and concerns the outer frame, counted from the primary
// screen's top-left corner. Before the first show the desktop has not yet framed
// the window, so the outer size is then the inner one.
class Form : public QWidget
{
    Q_OBJECT

public:
    Form();
    ~Form() override;

    // Loads the form if it is not loaded yet (Form_Load runs first; then a form
    // set to open centred is centred) and shows it, in front, active. Showing a
    // shown form brings it to the front. Modal: blocks in a local event loop, the
    // application's other windows taking no input, until the form is unloaded;
    // the window that was active gives the form its owner (unless the form has a
    // taskbar button of its own) and gets the focus back afterwards.
    // Throws platform::Error when a shown form is to be shown modally or when the
    // form is unloaded.
    void Show(ShowMode mode = ShowMode::Modeless);

    // Runs Form_Unload; unless that cancels, closes the form for good (a modal
    // Show of it returns). True when the form is unloaded. Asked again while its
    // unload handler runs, it does nothing and returns false.
    bool Unload();

    // Whether Unload went through: the form is gone, only not yet deleted.
    bool isUnloaded() const { return unloaded_; }

    void setStartUpPosition(StartUpPosition position) { startUpPosition_ = position; }

    // A form is a dialog to a screen reader unless it says it is the main window.
    AccessibleRole accessibleRole() const { return accessibleRole_; }
    void setAccessibleRole(AccessibleRole role) { accessibleRole_ = role; }

    // The outer frame in twips. The setters round to whole pixels; setting the
    // width or height of a minimized form throws platform::Error.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void setLeft(float twips);
    void setTop(float twips);
    void setWidth(float twips);
    void setHeight(float twips);

    // The inner area (without the frame) in twips, for forms that hold that
    // instead of the outer size. Sizing a minimized form throws platform::Error.
    void setClientWidth(float twips);
    void setClientHeight(float twips);

protected:
    // Runs once, before the form is first shown.
    virtual void Form_Load() {}
    // Runs when the form is about to be unloaded; setting Cancel to non-zero
    // (true, -1) keeps the form as it is.
    virtual void Form_Unload(std::int16_t &Cancel) { (void)Cancel; }

    // The close box unloads the form, through Form_Unload.
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void bringToFront();
    // Makes the window `owner` (the active one when a modal show starts) the
    // form's owner, which it stays over.
    void setOwner(QWidget *owner);
    void refuseSizingWhenMinimized() const;

    StartUpPosition startUpPosition_ = StartUpPosition::Manual;
    AccessibleRole accessibleRole_ = AccessibleRole::Dialog;
    bool loaded_ = false;
    bool unloading_ = false;
    bool unloaded_ = false;
    QEventLoop *modalLoop_ = nullptr;
};

// The one instance of a modeless form F (default-constructible, derived from
// Form): Show loads a fresh F when none is loaded, else brings the loaded one to
// the front.
template <typename F> class SingleInstance
{
public:
    F &Show()
    {
        if (!form_ || form_->isUnloaded())
            form_ = new F;
        form_->Show(ShowMode::Modeless);
        return *form_;
    }

    // The loaded instance, or nullptr.
    F *loaded() const { return form_ && !form_->isUnloaded() ? form_.data() : nullptr; }

private:
    QPointer<F> form_;
};

} // namespace windowing

#include "platform/windowing/FormAccessible.h"

#include "platform/windowing/Form.h"

#include <QAccessibleWidget>

namespace windowing {

namespace {

// Reads the role when asked, not when made: Qt makes a window's description as
// soon as anything about it changes, which may be before the form says its role.
class FormInterface : public QAccessibleWidget
{
public:
    explicit FormInterface(Form *form) : QAccessibleWidget(form) {}

    QAccessible::Role role() const override
    {
        return static_cast<const Form *>(widget())->accessibleRole() == AccessibleRole::Frame
                   ? QAccessible::Window
                   : QAccessible::Dialog;
    }
};

// Asked by Qt for every class of an object, most derived first, so a form meets
// this before Qt's own plain-widget description.
QAccessibleInterface *formInterface(const QString &className, QObject *object)
{
    if (className != QLatin1StringView(Form::staticMetaObject.className()))
        return nullptr;
    return new FormInterface(static_cast<Form *>(object));
}

} // namespace

void describeFormsToScreenReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(formInterface);
        return true;
    }();
    (void)installed;
}

} // namespace windowing

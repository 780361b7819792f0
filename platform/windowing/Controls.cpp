/*
 * Builds buttons and labels at fixed places, each a child of the given parent, which deletes it
 * under Qt's ownership rules.
 */
#include "platform/windowing/Controls.h"

#include <QLabel>
#include <QPushButton>

namespace windowing {

QPushButton *CommandButton(QWidget *parent, const char *objectName, const QString &caption,
                           QRect place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(place);
    // Inside a QDialog a button starts with autoDefault on, and Enter could press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *Label(QWidget *parent, const char *objectName, const QString &caption, QRect place)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setGeometry(place);
    return label;
}

} // namespace windowing

#pragma once

#include "platform/drives/SlotState.h"

#include <QIcon>

class QAbstractItemDelegate;
class QObject;

// The small icon before a row of the slot list that shows the slot's state: a
// coloured disc with a white sign (a check for live, a cross for taken, ...), an
// empty grey ring for unset. Drawn for whatever size and pixel ratio it is asked
// at, so it stays sharp on a 2x screen. Its colour has at least 3:1 contrast
// against a light list background and a dark one alike.
QIcon SlotStateIcon(platform::SlotState state);

// Lays out a list's rows as high as their text, as they were without icons: the
// style would add a margin around each icon, and ten rows would no longer fit
// the list's designed height. The icon then sits within the text's height.
QAbstractItemDelegate *TextHighRows(QObject *parent);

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
// Whether a live slot's letter reaches every Windows program (every enabled Wine
// prefix), or some prefix's own entry holds it.
enum class SlotReach { Everywhere, NotEverywhere };

// `reach` NotEverywhere adds a small amber badge at the lower right, the same in
// every state, so a live slot that Windows programs cannot see stands out.
QIcon SlotStateIcon(platform::SlotState state, SlotReach reach = SlotReach::Everywhere);

// Lays out a list's rows as high as their text, as they were without icons: the
// style would add a margin around each icon, and ten rows would no longer fit
// the list's designed height. The icon then sits within the text's height.
QAbstractItemDelegate *TextHighRows(QObject *parent);

#pragma once

#include "platform/drives/SlotState.h"

#include <QIcon>

// The small icon before a row of the slot list that shows the slot's state: a
// coloured disc with a white sign (a check for live, a cross for taken, ...), an
// empty grey ring for unset. Drawn for whatever size and pixel ratio it is asked
// at, so it stays sharp on a 2x screen; the discs carry a darker rim, so they
// stand out from light and dark list backgrounds alike.
QIcon SlotStateIcon(platform::SlotState state);

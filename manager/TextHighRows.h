#pragma once

class QAbstractItemDelegate;
class QObject;

// Lays out a list's rows as high as their text, as they were without icons: the
// style would add a margin around each icon, and ten rows would no longer fit
// the list's designed height. The icon then sits within the text's height.
//
// A list whose rows differ in width asks for every row's size at every layout
// and again for every row it paints; each answer lays the row's text out. The
// delegate keeps the answers, keyed by all that the style's answer depends on,
// so a row's text is measured once while it stays as it is.
QAbstractItemDelegate *TextHighRows(QObject *parent);

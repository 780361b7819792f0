/*
 * Allows at most one selected row, so the first selected index, if there is one, is the answer.
 */
#include "platform/windowing/ListBox.h"

namespace windowing {

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
}

int ListBox::ListIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

} // namespace windowing

#pragma once

#include <QListWidget>

namespace windowing {

// A list box: single selection, rows in the order they were added.
class ListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit ListBox(QWidget *parent = nullptr);

    // The selected row, -1 when none is. The current row alone does not count:
    // the list gets one when it takes the focus, without anything being selected.
    int ListIndex() const;
};

} // namespace windowing

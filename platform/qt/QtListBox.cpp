// SPDX-License-Identifier: MIT
#include "platform/qt/QtListBox.h"

namespace Platform {

QtListBox::QtListBox(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags QtListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // The user's input only ever moves the selection to an item; a screen reader's choice of an item (cleared, then
    // selected, in one call) does not come this way and ends with that item alone selected.
    if (!index.isValid() || (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    return command;
}

} // namespace Platform

// SPDX-License-Identifier: MIT
// A list view that keeps its one selection as a Windows list box does: a click below the items, Ctrl with a click
// and Ctrl+Space leave it as it is. Only the program clears it.
#pragma once

#include <QListView>

namespace Platform {

class QtListBox : public QListView {
    Q_OBJECT

public:
    explicit QtListBox(QWidget* parent);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};

} // namespace Platform

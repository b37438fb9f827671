// SPDX-License-Identifier: MIT
// A popup menu over a QMenu: each item's command number rides on its action.
#pragma once

#include "platform/IPopupMenu.h"

#include <QMenu>
#include <QPointer>

namespace Platform {

class QtPopupMenu : public IPopupMenu {
public:
    QtPopupMenu();
    ~QtPopupMenu() override;
    QtPopupMenu(const QtPopupMenu&) = delete;
    QtPopupMenu& operator=(const QtPopupMenu&) = delete;

    bool AppendItem(uint16_t command, std::string_view text) override;
    // Qt places and closes the menu itself; the owner's window is the menu's parent while it is shown.
    uint16_t TrackAtPointer(IDialogWindow* owner) override;

    QMenu* Menu() const { return m_menu; }

private:
    QPointer<QMenu> m_menu;
};

} // namespace Platform

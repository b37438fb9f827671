// SPDX-License-Identifier: MIT
// A popup menu whose items are bound to handler functions by command number.
#pragma once

#include "platform/IDialogWindow.h"
#include "platform/IWindowSystem.h"
#include "vorn/detail/CDispatcherImpl.h"

#include <boost/function.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Vorn {

class CPopup {
public:
    using Dispatcher = _private::CDispatcherImpl<unsigned short>;

    // `owner` is the owner window's handle variable, read afresh each time the menu is shown: the popup is made
    // before its window exists.
    CPopup(Platform::IWindowSystem& windowSystem, Platform::IDialogWindow* const& owner);
    ~CPopup();
    CPopup(const CPopup&) = delete;
    CPopup& operator=(const CPopup&) = delete;

    // Appends an item with the next command number, from 1524 on, and binds it to the handler. False, with a
    // log line, when the item could not be appended: the number is then kept for the next item.
    bool Add(const std::string& text, boost::function<bool()> handler);
    // Shows the menu at the pointer and runs the chosen item's handler. False when the menu was not shown or
    // was dismissed; true when an item was chosen, whatever its handler did.
    bool Track();
    // Runs the handler of the item numbered `command`, as choosing it in the menu does: the handler's result; false
    // when nothing was called. For a choice that comes from elsewhere than Track (a menu the desktop draws).
    bool Dispatch(uint16_t command) const;
    // The menu the items are in; null when none could be made.
    const Platform::IPopupMenu* Menu() const { return m_menu.get(); }

    static constexpr uint16_t kFirstCommand = 1524;

private:
    Platform::IDialogWindow* const& m_owner;
    std::unique_ptr<Platform::IPopupMenu> m_menu;
    uint16_t m_nextCommand = kFirstCommand;
    std::shared_ptr<Dispatcher> m_dispatcher;
};

} // namespace Vorn

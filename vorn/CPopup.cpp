// SPDX-License-Identifier: MIT
#include "vorn/CPopup.h"

#include "vorn/log/Log.h"

namespace Vorn {

CPopup::CPopup(Platform::IWindowSystem& windowSystem, Platform::IDialogWindow* const& owner)
    : m_owner(owner), m_menu(windowSystem.CreatePopupMenu()), m_dispatcher(std::make_shared<Dispatcher>())
{}

CPopup::~CPopup()
{
    // The menu goes first, then this popup's hold on the handlers.
    m_menu.reset();
    m_dispatcher.reset();
}

bool CPopup::Add(const std::string& text, boost::function<bool()> handler)
{
    if (!m_menu || !m_menu->AppendItem(m_nextCommand, text)) {
        CLogError().Format("%s Error. [%d, %s]", "Vorn::CPopup::Add", m_nextCommand, text.c_str());
        return false;
    }
    m_dispatcher->Bind(m_nextCommand, handler);
    ++m_nextCommand;
    return true;
}

bool CPopup::Track()
{
    Platform::IDialogWindow* owner = m_owner;
    if (!m_menu || !owner || !owner->SetForegroundWindow())
        return false;
    const uint16_t chosen = m_menu->TrackAtPointer(owner);
    if (chosen == 0)
        return false;
    (void)Dispatch(chosen);
    return true;
}

bool CPopup::Dispatch(uint16_t command) const
{
    // Keeps the table alive through the handler, which may destroy this popup.
    const std::shared_ptr<Dispatcher> dispatcher = m_dispatcher;
    return dispatcher->Dispatch(command);
}

} // namespace Vorn

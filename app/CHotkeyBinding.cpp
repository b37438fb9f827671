// SPDX-License-Identifier: MIT
#include "app/CHotkeyBinding.h"

#include "app/HotkeyText.h"
#include "app/Texts.h"
#include "config/Settings.h"
#include "vorn/log/Log.h"

namespace {

using State = Platform::HotkeyStatus::State;

std::string_view StateReason(State state)
{
    switch (state) {
    case State::Taken:
        return kMsgHotkeyTaken;
    case State::Declined:
        return kMsgHotkeyDeclined;
    case State::Unsupported:
        return kMsgHotkeyUnsupported;
    case State::Bound:
    case State::Failed:
        break;
    }
    return kMsgHotkeyFailed;
}

} // namespace

std::string HotkeyFailureMessage(std::string_view key, const Platform::HotkeyStatus& status)
{
    std::string message = FormatText(Tr(kMsgHotkeyUnavailable), {key});
    message += Tr(StateReason(status.state));
    if (!status.reason.empty())
        message += " (" + status.reason + ")";
    return message;
}

CHotkeyBinding::CHotkeyBinding(std::unique_ptr<Platform::IGlobalHotkey> hotkey, std::function<void()> pressed,
                               HotkeyReport report)
    : m_hotkey(std::move(hotkey)), m_pressed(std::move(pressed)), m_reportTo(std::move(report))
{}

CHotkeyBinding::~CHotkeyBinding()
{
    if (m_hotkey && !m_key.empty())
        m_hotkey->Unbind();
}

void CHotkeyBinding::Start(std::string_view keyText)
{
    if (keyText.empty())
        return;
    std::optional<Platform::Hotkey> key = ParseHotkey(keyText);
    if (!key) {
        Vorn::CLogError().Format("%s Bad Hotkey. \"%.*s\": %s used", "CHotkeyBinding::Start",
                                 static_cast<int>(keyText.size()), keyText.data(), Config::kDefaultFindKey.data());
        key = ParseHotkey(Config::kDefaultFindKey);
    }
    m_key = FormatHotkey(*key);
    if (!m_hotkey) {
        OnSettled({State::Unsupported, {}, {}});
        return;
    }
    m_hotkey->Bind(
        *key, [this] { m_pressed(); }, [this](const Platform::HotkeyStatus& status) { OnSettled(status); });
}

void CHotkeyBinding::OnSettled(const Platform::HotkeyStatus& status)
{
    if (status.state == State::Bound) {
        if (!status.key.empty())
            m_key = status.key;
        return;
    }
    if (!m_report.empty())
        return;
    m_report = HotkeyFailureMessage(m_key, status);
    Vorn::CLogError().Format("%s Hotkey Not Bound. %s: %s%s%s", "CHotkeyBinding::OnSettled", m_key.c_str(),
                             HotkeyStateName(status.state), status.reason.empty() ? "" : ", ", status.reason.c_str());
    if (m_reportTo.trayAvailable && m_reportTo.trayAvailable()) {
        if (m_reportTo.balloon)
            m_reportTo.balloon(m_report);
    } else if (m_reportTo.line) {
        m_reportTo.line(m_report);
    }
}

const char* HotkeyStateName(Platform::HotkeyStatus::State state)
{
    using State = Platform::HotkeyStatus::State;
    switch (state) {
    case State::Bound:
        return "Bound";
    case State::Taken:
        return "Taken";
    case State::Declined:
        return "Declined";
    case State::Unsupported:
        return "Unsupported";
    case State::Failed:
        break;
    }
    return "Failed";
}

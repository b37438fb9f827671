// SPDX-License-Identifier: MIT
#include "platform/win32/Win32RunKey.h"

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Text.h"
#include "vorn/SystemError.h"

#include <optional>

namespace Platform {

namespace {

// The value as a string; nothing when there is none (or it is no string).
std::optional<std::wstring> ReadValue(const std::wstring& key, const std::wstring& name)
{
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

AutostartResult Failed(const std::string& place, LONG error)
{
    return {AutostartResult::Problem::CannotWrite, place, Vorn::SystemErrorText(static_cast<int>(error))};
}

} // namespace

Win32RunKey::Win32RunKey(std::string key, std::string valueName, std::string commandLine)
    : m_key(Widen(key)), m_valueName(Widen(valueName)), m_commandLine(Widen(commandLine)),
      m_place("HKEY_CURRENT_USER\\" + key + "\\" + valueName)
{}

AutostartState Win32RunKey::State() const
{
    const std::optional<std::wstring> value = ReadValue(m_key, m_valueName);
    if (!value)
        return AutostartState::Off;
    return *value == m_commandLine ? AutostartState::On : AutostartState::NotOurs;
}

AutostartResult Win32RunKey::Set(bool on)
{
    const AutostartState state = State();
    if (state == AutostartState::NotOurs)
        return {AutostartResult::Problem::NotOurs, m_place, {}};
    if (on == (state == AutostartState::On))
        return {};
    HKEY key = nullptr;
    LONG error =
        RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS)
        return Failed(m_place, error);
    if (on)
        error =
            RegSetValueExW(key, m_valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(m_commandLine.c_str()),
                           static_cast<DWORD>((m_commandLine.size() + 1) * sizeof(wchar_t)));
    else
        error = RegDeleteValueW(key, m_valueName.c_str());
    RegCloseKey(key);
    if (error != ERROR_SUCCESS && !(error == ERROR_FILE_NOT_FOUND && !on))
        return Failed(m_place, error);
    return {};
}

} // namespace Platform

// SPDX-License-Identifier: MIT
#include "platform/win32/Win32Icons.h"

#include "platform/win32/Win32Text.h"

namespace Platform {

IconHandle::IconHandle(const Icon& icon, int size)
{
    switch (icon.kind) {
    case Icon::Kind::Resource:
        m_icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon.resourceId), IMAGE_ICON,
                                               size, size, LR_SHARED));
        break;
    case Icon::Kind::File:
        m_icon = ExtractFileIcon(icon.file);
        m_owned = true;
        break;
    case Icon::Kind::None:
        break;
    }
}

IconHandle::~IconHandle()
{
    if (m_owned && m_icon)
        DestroyIcon(m_icon);
}

HICON ExtractFileIcon(const std::string& path)
{
    if (path.empty())
        return nullptr;
    HICON icon = ExtractIconW(GetModuleHandleW(nullptr), Widen(path).c_str(), 0);
    if (icon == reinterpret_cast<HICON>(1))
        return nullptr;
    return icon;
}

} // namespace Platform

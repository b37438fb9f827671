// SPDX-License-Identifier: MIT
#include "platform/win32/Win32Shell.h"

#include "platform/win32/Win32Icons.h"
#include "platform/win32/Win32Text.h"

namespace Platform {

bool Win32Shell::Open(std::string_view path, std::string_view parameters, std::string_view folder)
{
    const std::wstring file = Widen(path);
    const std::wstring arguments = Widen(parameters);
    const std::wstring directory = Widen(folder);
    const HINSTANCE started =
        ShellExecuteW(nullptr, L"open", file.c_str(), arguments.c_str(), directory.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > 32;
}

Icon Win32Shell::ExtractIcon(std::string_view path)
{
    const std::string file(path);
    HICON icon = ExtractFileIcon(file);
    if (!icon)
        return {};
    // The window draws the file's icon afresh each time it paints.
    DestroyIcon(icon);
    return Icon::FromFile(file);
}

} // namespace Platform

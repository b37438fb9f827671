// SPDX-License-Identifier: MIT
#include "platform/win32/Win32DesktopFolder.h"

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Text.h"
#include "vorn/SystemError.h"

#include <knownfolders.h>

namespace Platform {

std::string DesktopFolder()
{
    PWSTR local = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)) && local && *local)
        folder = Narrow(local) + "\\Quillrun";
    CoTaskMemFree(local);
    return folder;
}

std::string EnterDesktopFolder(const std::string& folder)
{
    if (folder.empty())
        return "no folder for the user's application data";
    const std::wstring path = Widen(folder);
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            return folder + ": " + Vorn::SystemErrorText(static_cast<int>(error));
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return folder + ": not a folder (a file is in its place)";
    if (!SetCurrentDirectoryW(path.c_str()))
        return folder + ": " + Vorn::SystemErrorText(static_cast<int>(GetLastError()));
    return {};
}

} // namespace Platform

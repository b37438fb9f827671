// SPDX-License-Identifier: MIT
#include "platform/win32/Win32Shell.h"

#include "platform/win32/Win32Icons.h"
#include "platform/win32/Win32Text.h"

#include <string>

namespace Platform {

namespace {

using Failure = OpenResult::Failure;

// The system's text for a Win32 error, in the user's language, without its closing line break. Its first insert,
// where it has one ("%1 is not a valid Win32 application."), names `subject`.
std::string ErrorText(DWORD error, const std::wstring& subject)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (const size_t insert = text.find(L"%1"); insert != std::wstring::npos)
        text.replace(insert, 2, subject);
    return text.empty() ? "Error " + std::to_string(error) : Narrow(text);
}

// ShellExecuteEx leaves the error in GetLastError; where a shell does not, its old SE_ERR_ answer says it.
DWORD ErrorOfFailedExecute(const SHELLEXECUTEINFOW& info)
{
    if (const DWORD error = GetLastError())
        return error;
    switch (reinterpret_cast<INT_PTR>(info.hInstApp)) {
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return ERROR_NO_ASSOCIATION;
    case SE_ERR_SHARE:
        return ERROR_SHARING_VIOLATION;
    case SE_ERR_DDEBUSY:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDETIMEOUT:
        return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
        return ERROR_DLL_NOT_FOUND;
    case 0:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        // SE_ERR_FNF, SE_ERR_PNF, SE_ERR_ACCESSDENIED and SE_ERR_OOM are the Win32 errors of the same numbers.
        return static_cast<DWORD>(reinterpret_cast<INT_PTR>(info.hInstApp));
    }
}

} // namespace

OpenResult Win32Shell::Open(std::string_view path, std::string_view parameters, std::string_view folder)
{
    const std::wstring file = Widen(path);
    const std::wstring arguments = Widen(parameters);
    const std::wstring directory = Widen(folder);
    // A working folder that is not there fails the start, as CreateProcess fails it on Windows; Wine's shell
    // would start the program elsewhere.
    if (!directory.empty()) {
        SetLastError(ERROR_SUCCESS);
        const DWORD attributes = GetFileAttributesW(directory.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return OpenResult::Failed(Failure::Folder, ErrorText(GetLastError(), directory));
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return OpenResult::Failed(Failure::Folder, ErrorText(ERROR_DIRECTORY, directory));
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The program says why a start failed in its own box; the shell's box would be a second one.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = arguments.c_str();
    info.lpDirectory = directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    SetLastError(ERROR_SUCCESS);
    if (ShellExecuteExW(&info))
        return OpenResult::Started();
    const DWORD error = ErrorOfFailedExecute(info);
    return OpenResult::Failed(error == ERROR_NO_ASSOCIATION ? Failure::NoOpener : Failure::Path,
                              ErrorText(error, file));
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

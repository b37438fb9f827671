// SPDX-License-Identifier: MIT
// Reads a shortcut (.lnk) through the shell's own IShellLink, as Explorer does when it starts one, for the installer's
// end-to-end test. Prints UTF-8:
//   target PATH
//   arguments TEXT
//   folder WORKING_FOLDER
//   icon PATH,INDEX
// Exit status 1 when the file cannot be read as a shortcut.
#include <windows.h>

#include "ToolText.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

bool Print(const wchar_t* file)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                SUCCEEDED(persist->Load(file, STGM_READ));
    if (read) {
        wchar_t text[MAX_PATH * 4] = {};
        int icon = 0;
        // The raw path as stored, so that what the installer wrote is what is checked.
        read = SUCCEEDED(link->GetPath(text, MAX_PATH * 4, nullptr, SLGP_RAWPATH));
        std::printf("target %s\n", Utf8(text).c_str());
        text[0] = L'\0';
        link->GetArguments(text, MAX_PATH * 4);
        std::printf("arguments %s\n", Utf8(text).c_str());
        text[0] = L'\0';
        link->GetWorkingDirectory(text, MAX_PATH * 4);
        std::printf("folder %s\n", Utf8(text).c_str());
        text[0] = L'\0';
        link->GetIconLocation(text, MAX_PATH * 4, &icon);
        std::printf("icon %s,%d\n", Utf8(text).c_str(), icon);
    }
    if (persist)
        persist->Release();
    link->Release();
    return read;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 1;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    const bool read = Print(argv[1]);
    CoUninitialize();
    return read ? 0 : 1;
}

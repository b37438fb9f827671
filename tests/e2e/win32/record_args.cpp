// SPDX-License-Identifier: MIT
// A Windows program for Quillrun to start: writes its working folder and its arguments, as UTF-8, into the file
// that RECORD_ARGS_OUT names (a Windows path), replacing it at once when complete.
#include <windows.h>

#include "ToolText.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    const wchar_t* out = _wgetenv(L"RECORD_ARGS_OUT");
    if (!out)
        return 2;
    wchar_t folder[32768];
    if (!GetCurrentDirectoryW(32768, folder))
        return 3;
    std::string record = "cwd=" + Utf8(folder) + "\n";
    for (int i = 1; i < argc; ++i)
        record += "arg=[" + Utf8(argv[i]) + "]\n";

    const std::wstring temporary = std::wstring(out) + L".tmp";
    FILE* file = _wfopen(temporary.c_str(), L"wb");
    if (!file)
        return 4;
    const bool written = fwrite(record.data(), 1, record.size(), file) == record.size();
    if (fclose(file) != 0 || !written)
        return 5;
    return MoveFileExW(temporary.c_str(), out, MOVEFILE_REPLACE_EXISTING) ? 0 : 6;
}

// SPDX-License-Identifier: MIT
// Windows only: stand-ins for DbgHelp that the dump writer must not take for it. Built as DBGHELP.DLL twice: one
// that loads but has no MiniDumpWriteDump, and one (QUILLRUN_REFUSE_TO_LOAD) whose loading fails.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
#ifdef QUILLRUN_REFUSE_TO_LOAD
    return reason != DLL_PROCESS_ATTACH;
#else
    (void)reason;
    return TRUE;
#endif
}

extern "C" __declspec(dllexport) BOOL WINAPI SymInitialize(HANDLE, PCSTR, BOOL)
{
    return FALSE;
}

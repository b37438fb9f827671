// SPDX-License-Identifier: MIT
// This thread's messages dispatched as the program's message loop does, for the tests of what arrives through it.
#pragma once

#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <functional>

// The messages waiting for this thread, dispatched.
inline void DispatchWaitingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Dispatches messages until `done` holds or `seconds` have passed; whether it held.
inline bool DispatchUntil(const std::function<bool()>& done, DWORD seconds = 20)
{
    const ULONGLONG deadline = GetTickCount64() + seconds * 1000ULL;
    for (;;) {
        DispatchWaitingMessages();
        if (done())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 100)),
                                  QS_ALLINPUT);
    }
}

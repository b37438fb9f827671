// SPDX-License-Identifier: MIT
// The Win32 headers for the port. Their A/W macros of the names that the port's interfaces use as member names
// (PostMessage, CreateMutex, FindWindow, ExtractIcon) are taken away: the port calls the W functions by name.
#pragma once

// windows.h comes first: the others take its types for granted.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#undef PostMessage
#undef CreateMutex
#undef FindWindow
#undef ExtractIcon

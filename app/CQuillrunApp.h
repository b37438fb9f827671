// SPDX-License-Identifier: MIT
// The application: the single-instance rule at start-up, then the main dialog run modally.
#pragma once

#include "app/Usage.h"
#include "platform/IInstanceRegistry.h"
#include "platform/IShell.h"
#include "platform/IWindowSystem.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The single-instance rule: takes the per-user name of a running copy and, when another copy holds it and its window
// is found, brings that window back and to the front. True when this start handed over and has nothing more to do.
// Needs nothing of the window system, so a start can hand over before any of it is loaded. With `findText`, the
// running copy is asked for its quick window with that text instead, where it can be. With `quiet` (a hidden start,
// at sign-in), a running copy is left as it is.
bool HandOverToRunningCopy(Platform::IInstanceRegistry& instances,
                           const std::optional<std::string>& findText = std::nullopt, bool quiet = false);

// A worker's crash dump that the executable's folder takes none of (an installed program's folder) goes to the
// working folder's Log/ instead, with a log line naming it. For a start once it works in its folder, in the executable
// and in a module that carries its own copy of the libraries (the Linux front end).
void KeepCrashDumpsInTheLogFolder();

class CQuillrunApp {
public:
    CQuillrunApp(Platform::IWindowSystem& windowSystem, Platform::IShell& shell,
                 Platform::IInstanceRegistry& instances);

    // Hands over to a running copy, or runs the main dialog until it ends. Always false: the program has no
    // application loop of its own.
    bool InitInstance();
    // Runs the main dialog, and the quick window beside it, until the dialog ends, for a start that has made sure no
    // other copy is to be handed over to. With `findText`, the dialog starts in the tray and the quick window shows
    // with that text; `hidden` (a start at sign-in) starts it in the tray alone, minimised where there is none.
    void RunMainDialog(const std::optional<std::string>& findText = std::nullopt, bool hidden = false);

    // The count of starts that every window of the program adds to.
    CUsage& Usage() { return m_usage; }

    // The executable's base name: the caption of every message box.
    const std::string& Title() const { return m_title; }

private:
    Platform::IWindowSystem& m_windowSystem;
    Platform::IShell& m_shell;
    Platform::IInstanceRegistry& m_instances;
    std::string m_title;
    CUsage m_usage;
};

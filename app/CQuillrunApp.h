// SPDX-License-Identifier: MIT
// The application: the single-instance rule at start-up, then the main dialog run modally.
#pragma once

#include "platform/IInstanceRegistry.h"
#include "platform/IShell.h"
#include "platform/IWindowSystem.h"

#include <string>

class CQuillrunApp {
public:
    CQuillrunApp(Platform::IWindowSystem& windowSystem, Platform::IShell& shell,
                 Platform::IInstanceRegistry& instances);

    // Hands over to a running copy, or runs the main dialog until it ends. Always false: the program has no
    // application loop of its own.
    bool InitInstance();

    // The executable's base name: the caption of every message box.
    const std::string& Title() const { return m_title; }

private:
    Platform::IWindowSystem& m_windowSystem;
    Platform::IShell& m_shell;
    Platform::IInstanceRegistry& m_instances;
    std::string m_title;
};

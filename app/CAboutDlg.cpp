// SPDX-License-Identifier: MIT
#include "app/CAboutDlg.h"

#include "app/Resources.h"

// Hands CDialog the about box's template; the base's default handlers do the rest.
CAboutDlg::CAboutDlg(Platform::IWindowSystem& windowSystem, CDialog* parent)
    : CDialog(Resources::AboutBox(), windowSystem, parent)
{}

// SPDX-License-Identifier: MIT
// The about box: the program's icon, its version and an OK button.
#pragma once

#include "app/CDialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg(Platform::IWindowSystem& windowSystem, CDialog* parent);
};

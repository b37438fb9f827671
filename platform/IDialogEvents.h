// SPDX-License-Identifier: MIT
// What a dialog window tells its owner: the window system calls these on the main thread.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class IDialogEvents {
public:
    virtual ~IDialogEvents() = default;

    // A control's notification; the OK and cancel commands arrive as clicks of kIdOk and kIdCancel.
    virtual void OnCommand(int id, Notify code) = 0;
    // A command of the window's system menu, the minimise box included.
    virtual void OnSysCommand(unsigned command, std::intptr_t param) = 0;
    // The window paints; drawing calls of the window are valid only inside.
    virtual void OnPaint() = 0;
    // Any other window message (close, destroy, the program's own messages).
    virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Files, folders or URLs dropped on a window that accepts them (IDialogWindow::DragAcceptFiles), in the order
    // the window system gives them: local ones as paths, others as URLs. Delivered once the drop is over, so a
    // message box may be shown.
    virtual void OnDropFiles(const std::vector<std::string>& items) = 0;
};

} // namespace Platform

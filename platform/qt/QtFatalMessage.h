// SPDX-License-Identifier: MIT
// Shows the last message of a process that is about to end because a crash dump could not be written.
#pragma once

namespace Platform {

// Shows `text` in a message box on the user-interface thread and returns once the user has closed it. Called on
// the crashed worker thread; when the user-interface thread does not take the box up within a few seconds (no
// application, or it is stuck), it returns without one. Standard error has the text already.
void ShowFatalMessage(const char* text);

} // namespace Platform

// SPDX-License-Identifier: MIT
// Qt's own texts (message boxes' buttons, the file and folder dialogs, the fields' context menu) in the program's
// language, so that a window shows one language: Qt's shipped translation of it; none for English and the source
// texts, which are Qt's own.
#pragma once

namespace Platform {

// Installs the translation into the running application, once; does nothing before there is one.
void InstallQtTranslation();

} // namespace Platform

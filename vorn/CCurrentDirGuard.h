// SPDX-License-Identifier: MIT
// Keeps the process's current directory across an operation that may move it, such as a file dialog.
#pragma once

#include <string>

namespace Vorn {

class CCurrentDirGuard {
public:
    CCurrentDirGuard();
    // Puts the remembered directory back; when it is gone, the current directory stays where it is.
    ~CCurrentDirGuard();
    CCurrentDirGuard(const CCurrentDirGuard&) = delete;
    CCurrentDirGuard& operator=(const CCurrentDirGuard&) = delete;

private:
    std::string m_directory;
};

} // namespace Vorn

// SPDX-License-Identifier: MIT
#include "vorn/CCurrentDirGuard.h"

#include "vorn/Path.h"

namespace Vorn {

// The directory is read once, on construction, and set again when the scope ends.
CCurrentDirGuard::CCurrentDirGuard() : m_directory(GetCurrentDir())
{}

CCurrentDirGuard::~CCurrentDirGuard()
{
    (void)SetCurrentDir(m_directory);
}

} // namespace Vorn

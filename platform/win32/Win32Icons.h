// SPDX-License-Identifier: MIT
// The program's icons as the system's icon handles.
#pragma once

#include "platform/Types.h"

#include "platform/win32/Win32Api.h"

namespace Platform {

// An icon handle that is destroyed with this object when it was made for it (a file's icon); the program's own
// icons are the system's shared copies.
class IconHandle {
public:
    // The icon at the given size in pixels (the program's own icons; a file's icon comes at the standard size).
    IconHandle(const Icon& icon, int size);
    ~IconHandle();
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;

    HICON Get() const { return m_icon; }
    explicit operator bool() const { return m_icon != nullptr; }

private:
    HICON m_icon = nullptr;
    bool m_owned = false;
};

// The icon of index 0 in a file, or null: ExtractIconW's marker for a file that is no program or icon file counts
// as none. The caller destroys it.
HICON ExtractFileIcon(const std::string& path);

} // namespace Platform

// SPDX-License-Identifier: MIT
// The desktop shell: opening a path and the icon it shows for a file.
#pragma once

#include "platform/Types.h"

#include <string_view>

namespace Platform {

class IShell {
public:
    virtual ~IShell() = default;

    // Opens `path` with `parameters` in `folder` (the current directory when empty): a program is started,
    // anything else goes to the desktop's opener. True when the start was made.
    virtual bool Open(std::string_view path, std::string_view parameters, std::string_view folder) = 0;
    // The icon of the file that `path` names; Kind::None for a folder, a missing file or a file without one.
    virtual Icon ExtractIcon(std::string_view path) = 0;
};

} // namespace Platform

// SPDX-License-Identifier: MIT
// The Windows shell: ShellExecuteExW "open" and the icons in files.
#pragma once

#include "platform/IShell.h"

namespace Platform {

class Win32Shell : public IShell {
public:
    OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder) override;
    Icon ExtractIcon(std::string_view path) override;
};

} // namespace Platform

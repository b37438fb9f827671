// SPDX-License-Identifier: MIT
// The desktop shell on Linux: programs started by the POSIX launcher, anything else handed to the desktop's
// opener; a file's icon from the desktop's icon theme.
#pragma once

#include "platform/IShell.h"

namespace Platform {

class QtShell : public IShell {
public:
    OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder) override;
    Icon ExtractIcon(std::string_view path) override;
};

} // namespace Platform

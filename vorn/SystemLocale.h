// SPDX-License-Identifier: MIT
// Whether the system has a locale: the locales of a POSIX system are generated one by one, and a name the
// environment gives may not be among them.
#pragma once

#include <string>

namespace Vorn {

// True when the system can set the locale `name` ("de_DE.UTF-8") for messages; on Windows, whose user-interface
// languages are the system's own, always.
bool SystemHasLocale(const std::string& name);

} // namespace Vorn

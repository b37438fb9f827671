// SPDX-License-Identifier: MIT
// The system's own words for an error, as a user is shown them.
#pragma once

#include <string>

namespace Vorn {

// The text of `error` (errno's value on POSIX systems, GetLastError's on Windows) in the language of the user's
// locale, without a closing line break; "Error N" where the system has none.
std::string SystemErrorText(int error);

} // namespace Vorn

// SPDX-License-Identifier: MIT
// The program's texts are UTF-8; the system's wide calls take UTF-16. Conversions at that boundary only.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

} // namespace Platform

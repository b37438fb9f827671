// SPDX-License-Identifier: MIT
// Paths in the files that this program shares with the Windows program which keep them in the system's ANSI code
// page (the last-loaded list record, the log configuration), and the program's UTF-8. Elsewhere a path is its own
// bytes, and the text is given unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vorn {

// UTF-8 for text in the ANSI code page; none when it is not valid there.
std::optional<std::string> AnsiToUtf8(std::string_view bytes);
// The ANSI code page's bytes for UTF-8 text; none when the code page has no character, or only one like it, for
// some character of the text.
std::optional<std::string> Utf8ToAnsi(std::string_view text);

} // namespace Vorn

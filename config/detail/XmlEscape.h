// SPDX-License-Identifier: MIT
// The list file writer's attribute text: the markup characters as entities, the rest in the file's code page.
#pragma once

#include <string_view>

namespace Config::detail {

// UTF-8 attribute text as the list file holds it between double quotes, written at `out`: & < and " as &amp; &lt;
// and &quot;, everything else as WriteCp949 writes it. `out` has room for kCp949Growth bytes for each byte of
// `text`, as for WriteCp949 (no entity is longer); the end of what was written.
char* WriteEscapedCp949(char* out, std::string_view text);

} // namespace Config::detail

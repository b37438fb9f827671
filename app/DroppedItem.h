// SPDX-License-Identifier: MIT
// What a file, folder or URL dropped on the dialog is, and the name it suggests for a shortcut.
#pragma once

#include <string>
#include <string_view>

// True when `item` is a URL rather than a path of the file system: it begins with a scheme of two or more
// characters and a colon (a drive letter is no scheme).
bool IsUrl(std::string_view item);

// The name `item` suggests: a URL's host, or what follows its scheme when it has none; a file's name without its
// extension (a name that only begins with a dot keeps it); a folder's own name. Empty when nothing is left.
std::string SuggestedName(std::string_view item);

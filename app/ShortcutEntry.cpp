// SPDX-License-Identifier: MIT
#include "app/ShortcutEntry.h"

#include <algorithm>
#include <cstring>

ShortcutEntry::ShortcutEntry(std::string_view name, std::string_view parameter, std::string_view path,
                             std::string_view folder)
{
    SetField(Name, name);
    SetField(Parameter, parameter);
    SetField(Path, path);
    SetField(Folder, folder);
}

void ShortcutEntry::SetField(char (&field)[kFieldSize], std::string_view text)
{
    std::memset(field, 0, kFieldSize);
    std::memcpy(field, text.data(), std::min(text.size(), kMaxText));
}

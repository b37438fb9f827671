// SPDX-License-Identifier: MIT
#include "app/ShortcutEntry.h"

#include "config/CodePage.h"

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

bool ShortcutEntry::Fits(std::string_view text)
{
    // The first test spares counting a text that is past the bound in any code page.
    return text.size() <= kMaxText && Config::Cp949FieldSize(text) <= kMaxFieldBytes;
}

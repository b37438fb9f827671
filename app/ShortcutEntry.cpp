// SPDX-License-Identifier: MIT
#include "app/ShortcutEntry.h"

#include "config/CodePage.h"

#include <algorithm>
#include <utility>

namespace {

// The length of the part of `text` that a field holds.
std::size_t HeldLength(std::string_view text)
{
    return std::min({text.find('\0'), text.size(), ShortcutEntry::kMaxText});
}

} // namespace

ShortcutEntry::ShortcutEntry(std::string name, std::string parameter, std::string path, std::string folder)
{
    SetField(Name, std::move(name));
    SetField(Parameter, std::move(parameter));
    SetField(Path, std::move(path));
    SetField(Folder, std::move(folder));
}

void ShortcutEntry::SetField(std::string& field, std::string text)
{
    text.resize(HeldLength(text));
    field = std::move(text);
}

bool ShortcutEntry::Fits(std::string_view text)
{
    // The first test spares counting a text that is past the bound in any code page.
    return text.size() <= kMaxText && Config::Cp949FieldSize(text) <= kMaxFieldBytes;
}

// SPDX-License-Identifier: MIT
// One shortcut: four zero-terminated texts of fixed size, copied by value.
#pragma once

#include "config/ListFileReader.h"

#include <cstddef>
#include <string_view>

struct ShortcutEntry {
    // The longest text a field holds, counted as the Windows program's fields count it (Config::Cp949FieldSize).
    static constexpr std::size_t kMaxFieldBytes = Config::kMaxValueSize;
    // Room for the UTF-8 of any such text.
    static constexpr std::size_t kMaxText = Config::kMaxValueUtf8Size;
    static constexpr std::size_t kFieldSize = kMaxText + 1;

    char Name[kFieldSize] = {};
    char Parameter[kFieldSize] = {};
    char Path[kFieldSize] = {};
    char Folder[kFieldSize] = {};

    ShortcutEntry() = default;
    // Each text is copied with a bound of the field's size; callers refuse texts that do not fit before.
    ShortcutEntry(std::string_view name, std::string_view parameter, std::string_view path, std::string_view folder);

    // Zeroes the field and copies the text into it, bounded as the constructor does.
    static void SetField(char (&field)[kFieldSize], std::string_view text);
    // True when UTF-8 `text` fits a field, here and in the Windows program's list files.
    static bool Fits(std::string_view text);
};

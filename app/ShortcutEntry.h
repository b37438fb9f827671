// SPDX-License-Identifier: MIT
// One shortcut: four zero-terminated texts of fixed size, copied by value.
#pragma once

#include <cstddef>
#include <string_view>

struct ShortcutEntry {
    static constexpr std::size_t kFieldSize = 260;
    // The longest text a field holds, in bytes.
    static constexpr std::size_t kMaxText = kFieldSize - 1;

    char Name[kFieldSize] = {};
    char Parameter[kFieldSize] = {};
    char Path[kFieldSize] = {};
    char Folder[kFieldSize] = {};

    ShortcutEntry() = default;
    // Each text is copied with a bound of the field's size; callers refuse longer texts before.
    ShortcutEntry(std::string_view name, std::string_view parameter, std::string_view path, std::string_view folder);

    // Zeroes the field and copies the text into it, bounded as the constructor does.
    static void SetField(char (&field)[kFieldSize], std::string_view text);
    static bool Fits(std::string_view text) { return text.size() <= kMaxText; }
};

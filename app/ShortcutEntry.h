// SPDX-License-Identifier: MIT
// One shortcut: its four texts, each bounded as the Windows program's fixed fields bound them.
#pragma once

#include "config/ListFileReader.h"

#include <cstddef>
#include <string>
#include <string_view>

struct ShortcutEntry {
    // The longest text a field holds, counted as the Windows program's fields count it (Config::Cp949FieldSize).
    static constexpr std::size_t kMaxFieldBytes = Config::kMaxValueSize;
    // Room for the UTF-8 of any such text: a field never holds more bytes than this.
    static constexpr std::size_t kMaxText = Config::kMaxValueUtf8Size;

    std::string Name;
    std::string Parameter;
    std::string Path;
    std::string Folder;

    ShortcutEntry() = default;
    // Each text is taken as SetField takes it; callers refuse texts that do not fit before.
    ShortcutEntry(std::string name, std::string parameter, std::string path, std::string folder);

    // Sets the field to the text up to its first NUL and at most kMaxText bytes, as a zero-terminated field of
    // that size held it. A text given by move keeps its storage.
    static void SetField(std::string& field, std::string text);
    // True when UTF-8 `text` fits a field, here and in the Windows program's list files.
    static bool Fits(std::string_view text);

    // The same entry: all four texts alike.
    friend bool operator==(const ShortcutEntry&, const ShortcutEntry&) = default;
};

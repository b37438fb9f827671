// SPDX-License-Identifier: MIT
// The steps of reading a list file, for the reader and for the tests that hold its two ways of reading against
// each other.
#pragma once

#include "config/ListFileReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Config::detail {

// The file as UTF-8: UTF-8 when it says so (a byte-order mark, or the declaration), or says nothing and is valid
// UTF-8; CP949, the program's code page, otherwise. None when the bytes are not valid in that encoding.
std::optional<std::string> AsUtf8(std::string_view bytes);

// The entries of UTF-8 `text` laid out exactly as the program writes a list; none when it is laid out in any
// other way. Where it gives entries, they are what the parser gives for the same text.
std::optional<std::vector<ListFileEntry>> ReadOwnLayout(std::string_view text);

// The same for a file's `bytes` as the program writes them, in CP949: where it gives entries, they are those that
// ReadOwnLayout gives for AsUtf8 of the bytes; none where the bytes are laid out in any other way or any value is not
// whole CP949 characters.
std::optional<std::vector<ListFileEntry>> ReadOwnLayoutCp949(std::string_view bytes);

// The entries of any XML `text` in UTF-8, through the parser; their values are not checked.
ListFileStatus ParseXml(const std::string& text, std::vector<ListFileEntry>& entries);

} // namespace Config::detail

// SPDX-License-Identifier: MIT
// The program's settings on this machine: CFG/Quillrun.ini, an ini file the user may edit. A file that cannot be
// trusted or read leaves every setting at its default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Config {

#ifdef _WIN32
inline constexpr const char* kSettingsPath = ".\\CFG\\Quillrun.ini";
#else
inline constexpr const char* kSettingsPath = "./CFG/Quillrun.ini";
#endif
// A settings file larger than this is not read.
inline constexpr size_t kMaxSettingsFile = 64 * 1024;
// The quick window's key when the file names none.
inline constexpr std::string_view kDefaultFindKey = "Ctrl+Alt+Space";

struct Settings {
    // [Hotkey] Find: the quick window's key as the user wrote it; empty for no key.
    std::string findKey{kDefaultFindKey};

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings an ini text gives, over the defaults; false, with the parser's words in `error` and `settings` at
// their defaults, when the text is not a well-formed ini file.
[[nodiscard]] bool ParseSettings(std::string_view text, Settings& settings, std::string& error);

// The settings in the file at `path`. A missing file gives the defaults; a file that is a symbolic link, another
// user's, not a regular file, larger than kMaxSettingsFile, unreadable or malformed gives them too, with a log line
// that says why; `ignored`, when given, gets that reason (empty when the file was read or is missing).
Settings LoadSettings(const std::string& path = kSettingsPath, std::string* ignored = nullptr);

} // namespace Config

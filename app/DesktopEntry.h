// SPDX-License-Identifier: MIT
// Desktop entries (the .desktop files of freedesktop.org desktops) read as a shortcut: the name, what is started,
// with which parameters and in which folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A larger file is no desktop entry anyone wrote by hand or by a tool; it is refused unread.
inline constexpr size_t kMaxDesktopEntrySize = 64 * 1024;

struct DesktopEntry {
    std::string name;
    // The program of an application's Exec; a link's URL.
    std::string program;
    // The rest of Exec, its field codes expanded as for a start with no files, in the form the launcher splits a
    // parameter string into arguments: those arguments are the ones the desktop passes.
    std::string parameters;
    // The Path key; empty when the entry has none.
    std::string folder;
    bool link = false;

    bool operator==(const DesktopEntry&) const = default;
};

// A desktop entry, or why the text is none: `error` is the reason the user is shown, empty on success.
struct DesktopEntryResult {
    DesktopEntry entry;
    std::string error;
};

// Reads the [Desktop Entry] group of `text`. `locale` is a locale name as the environment gives it
// (lang_COUNTRY.ENCODING@MODIFIER); it picks the translated Name and Icon, the plain key standing for the rest.
// `location` is the entry's own file, which the %k field code gives; none when it is empty.
DesktopEntryResult ParseDesktopEntry(std::string_view text, std::string_view locale, std::string_view location = {});

// The locale of the user's messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::string MessagesLocale();

// Reads and parses the file at `path` in the user's locale, with that file's absolute path as its location. A program
// named without a folder is looked up on the search path and given with its folder when it is found there.
DesktopEntryResult ReadDesktopEntry(const std::string& path);

// True when `path` names a desktop entry this system reads: a file named *.desktop. Windows has none, so a dropped
// file of that name is taken as it is there.
bool IsDesktopEntryFile(const std::string& path);

// `argument` written so that the launcher's splitting of a parameter string gives it back unchanged: as it is when
// it holds nothing the splitting reads, otherwise in single quotes.
std::string QuoteArgument(std::string_view argument);

// SPDX-License-Identifier: MIT
// The command line's work on a list without the window: --list prints its names, --match the names a text finds,
// --run starts one entry as the run button would, --history and --restore show and bring back what other writers
// dropped. Only --restore changes the list; --run counts the start.
#pragma once

#include "app/ListStore.h"
#include "app/ShortcutEntry.h"
#include "app/Usage.h"
#include "platform/IShell.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a command gives: its exit status, what goes to standard output, and to standard error.
struct CommandOutcome {
    int status = 0;
    std::string output;
    std::string error;
};

// The entries of the list file `listFile`, or of the list that the record names when `listFile` is empty, in the
// window's order, and the path they were loaded from; a failure's outcome otherwise.
bool LoadListForCommand(const std::string& listFile, std::vector<ShortcutEntry>& entries, CommandOutcome& failure,
                        std::string* loadedPath = nullptr);

// The position of the entry named `name`: the first of exactly that name, else the one whose name matches in the
// list's name order (without case); none when no entry or more than one matches without case.
std::vector<size_t> MatchingShortcuts(const std::vector<ShortcutEntry>& entries, std::string_view name);

// --history: the versions of the list kept in `store`, newest first, each as "N  time UTC" and below it the
// entries it held that the list now lacks, one a line.
CommandOutcome ListHistory(const std::string& listFile, const CListStore& store);
// --restore N: the entries that version `number` of the history held and the list lacks, added to the list file
// through the save that merges first.
CommandOutcome RestoreVersion(const std::string& listFile, size_t number, CListStore& store);

// --list: the names, one a line.
CommandOutcome ListNames(const std::string& listFile);
// --match: the names that `text` finds, one a line, best first, ranked with the use `usage` counted (none: no
// use); status 1 and no text when it finds none.
CommandOutcome MatchNames(const std::string& listFile, std::string_view text, const CUsage* usage);
// --run: starts the entry named `name` with the shell that `shell` gives, asked for only once the entry is found, and
// counts the start in `usage` when given.
CommandOutcome RunNamed(const std::string& listFile, std::string_view name,
                        const std::function<Platform::IShell*()>& shell, CUsage* usage = nullptr);

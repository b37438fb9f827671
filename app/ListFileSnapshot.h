// SPDX-License-Identifier: MIT
// The list file as it was read at one moment: its bytes, their hash and the entries they hold. What the watch of a
// list file hands over when the file changed, and what a load or a save leaves as the list's base.
#pragma once

#include "config/ListFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct ListFileSnapshot {
    std::string bytes;
    uint64_t hash = 0;                          // Vorn::ContentHash(bytes)
    std::vector<Config::ListFileEntry> entries; // in the file's order
};

// What the watch of the current list file tells the window that shows the list.
class IListFileEvents {
public:
    virtual ~IListFileEvents() = default;
    // The file holds a list other than the one last read or written here (its hash differs), settled and parsed.
    virtual void OnListFileChanged(ListFileSnapshot&& snapshot) = 0;
    // The file is gone (deleted, or renamed away and nothing put in its place); told once until it comes back.
    virtual void OnListFileGone() = 0;
    // The file changed but does not parse, even after retries for a few seconds; told once until it parses again.
    virtual void OnListFileUnreadable() = 0;
    // A sync client's conflict copy of the list file appeared in its folder, at `path`.
    virtual void OnConflictCopy(const std::string& path) = 0;
};

// The watch of the current list file, as the window that shows the list steers it.
class IListFileWatch {
public:
    virtual ~IListFileWatch() = default;
    // Watches the list file at `path`, whose bytes as last read or written here have the hash `hash`: a change to any
    // other content is told to the events; the program's own saves call this again with their hash.
    virtual void WatchListFile(const std::string& path, uint64_t hash) = 0;
    // No list file is watched (none loaded, or the list was cleared).
    virtual void StopWatching() = 0;
};

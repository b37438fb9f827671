// SPDX-License-Identifier: MIT
// The current list file as one of several writers shares it: the version last read or written here (the base),
// and the saves that merge what others wrote since before they replace the file. A save reads the file first and
// merges a change it finds; it checks the file once more just before its new version goes in place, and merges
// again when it moved in between. A file that does not parse is never written over. The base is stored (CListStore)
// when a list becomes the current one, by a load or a save to a file the user picked; after that it lives here. A
// list just made current keeps its base as the file's bytes alone, whose entries are read when a save or a merge
// first needs them, so that a list just loaded is not held twice.
#pragma once

#include "app/ListFileSnapshot.h"
#include "app/ListStore.h"
#include "app/ShortcutEntry.h"
#include "config/ListFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CSharedList {
public:
    // How often a save merges again when the file keeps moving between its check and its rename.
    static constexpr int kSaveAttempts = 8;
    // How long a save waits for another copy on this machine that saves into the same folder.
    static constexpr int kFolderLockWaitMilliseconds = 2000;

    explicit CSharedList(CListStore& store) : m_store(store) {}

    struct SaveOutcome {
        Config::ListFileResult result;
        bool unreadable = false; // the file there does not parse (or passes the caps): nothing was written
        bool merged = false;     // another writer's change was merged in before the write
        size_t before = 0;       // entries of ours before the save, and as written
        size_t after = 0;
        explicit operator bool() const { return static_cast<bool>(result); }
    };
    struct TakeOutcome {
        bool changed = false;               // the list shown changed
        bool kept = false;                  // the list replaced lost entries: it was kept in the history
        std::optional<SaveOutcome> rewrite; // the merge held more than the file: it was written back
    };

    // Reads the list file at `path` into `entries`, in the list's order, and makes it the current list with what
    // was read as its base; `lastRead`, when given, gets the entry last in the file. A failure leaves the current
    // list as it was.
    [[nodiscard]] Config::ListFileResult Load(const std::string& path, std::vector<ShortcutEntry>& entries,
                                              ShortcutEntry* lastRead = nullptr);
    // Saves `ours`, the current list after a change made here, to the current list file, merging first what
    // others wrote since the base; `ours` is the list as written then.
    [[nodiscard]] SaveOutcome Save(std::vector<ShortcutEntry>& ours);
    // Replaces the file at `path`, which the user picked, with `entries` as they are, and makes it the current
    // list with them as its base.
    [[nodiscard]] Config::ListFileResult SaveAs(const std::string& path, const std::vector<ShortcutEntry>& entries);
    // Takes a version of the current list file that another writer left: merged into `ours`. The list replaced
    // is kept in the history when the merge dropped any of its entries.
    TakeOutcome Take(ListFileSnapshot&& theirs, std::vector<ShortcutEntry>& ours);
    // Merges a sync client's conflict copy of the current list into `ours` (against the known version that shares
    // most entries with it and holds fewest it lacks, other than the copy itself: a recent base or a kept one; or as
    // additions only), writes the list file, and moves the copy into `conflictFolder` under a name that is free
    // there. The count of entries that came in; none when the copy could not be read or
    // the list not written.
    std::optional<size_t> MergeConflictCopy(const std::string& copyPath, std::vector<ShortcutEntry>& ours,
                                            const std::string& conflictFolder = kConflictFolder);
    // No list file is current.
    void Clear();

    const std::string& Path() const { return m_path; }
    uint64_t BaseHash() const { return m_baseHash; }

    // For tests: runs in each save just before its last check, where another writer's rename would land.
    void SetBeforeLastCheck(std::function<void()> hook) { m_beforeLastCheck = std::move(hook); }

private:
    // Makes these the base; `store` keeps them in the store as well.
    void SetBase(std::vector<ShortcutEntry> entries, std::string bytes, uint64_t hash, bool store = true);
    // Makes the list file at `path`, which holds `file` as written or read, the current one with it as its base.
    void MakeCurrent(const std::string& path, Config::WrittenListFile file);
    // The base's entries, read from its bytes the first time they are needed after the list became current.
    const std::vector<ShortcutEntry>& BaseEntries();
    // The same for the file and hash alone, the entries set already.
    void SetBaseFile(Config::WrittenListFile file, uint64_t hash, bool store);
    // Makes `ours` the base's entries; the base has the first `front` and the last `back` of them already (none
    // while its entries are unread).
    void TakeAsBase(const std::vector<ShortcutEntry>& ours, size_t front, size_t back);
    void KeepReplaced();
    // Moves the base's bytes to the earlier bases.
    void RememberEarlierBase();

    CListStore& m_store;
    std::string m_path;
    // How many bases before the current one are remembered, as the versions a conflict copy may have grown from.
    static constexpr size_t kEarlierBases = 4;

    std::vector<ShortcutEntry> m_base;
    bool m_baseUnread = false;              // m_base is empty and the base's entries are those its bytes hold
    std::deque<std::string> m_earlierBases; // their bytes, newest first; read only for a conflict copy
    // The base's bytes; with its entries' lines when this copy wrote them.
    Config::WrittenListFile m_baseFile;
    Config::WrittenListFile m_spareFile; // the storage of a base no longer kept, for the next save
    uint64_t m_baseHash = 0;
    bool m_hasBase = false;
    std::function<void()> m_beforeLastCheck;
};

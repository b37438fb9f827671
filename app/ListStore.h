// SPDX-License-Identifier: MIT
// What this machine keeps of each shared list file, in files of the program's own below the working folder: the
// list's base (the bytes last read or written here, which the next merge starts from) and its history (the last
// versions that were replaced because another writer changed the file, each with the time it was kept). Files are
// found by a hash of the list's absolute path and name that path inside; one that is damaged, planted (a link,
// another user's) or names another list is passed over as if it were not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
inline constexpr const char* kListStoreFolder = ".\\CFG\\Lists";
inline constexpr const char* kConflictFolder = ".\\CFG\\Conflicts";
#else
inline constexpr const char* kListStoreFolder = "./CFG/Lists";
inline constexpr const char* kConflictFolder = "./CFG/Conflicts";
#endif

// One kept version of a list file.
struct KeptListVersion {
    int64_t time = 0; // seconds since 1970
    std::string bytes;
};

class CListStore {
public:
    // Seconds since 1970; tests give their own.
    using Clock = std::function<int64_t()>;
    static constexpr size_t kHistoryLength = 20;

    explicit CListStore(std::string folder = kListStoreFolder, Clock clock = {});

    // The base of the list file at `listPath`; none when none is kept or it cannot be trusted.
    std::optional<std::string> Base(const std::string& listPath) const;
    // Keeps `bytes` as the base of the list; false, logged, when it could not be written.
    bool SetBase(const std::string& listPath, std::string_view bytes);
    // Adds `bytes` to the list's history, now, dropping the oldest beyond kHistoryLength.
    bool KeepVersion(const std::string& listPath, std::string_view bytes);
    // The list's history, newest first.
    std::vector<KeptListVersion> History(const std::string& listPath) const;

private:
    std::string FileStem(const std::string& listPath) const;
    // The kept versions' numbers, oldest first.
    std::vector<uint64_t> VersionNumbers(const std::string& stem) const;

    std::string m_folder;
    Clock m_clock;
};

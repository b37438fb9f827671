// SPDX-License-Identifier: MIT
// How often and how lately each entry was started, kept on this machine in a file of the program's own (never in
// the list file), keyed by the list file's path and the entry's four values, and aged as zoxide ages its folders.
#pragma once

#include "app/ShortcutEntry.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#ifdef _WIN32
inline constexpr const char* kUsagePath = ".\\CFG\\Usage.dat";
#else
inline constexpr const char* kUsagePath = "./CFG/Usage.dat";
#endif

class CUsage {
public:
    // Seconds since 1970; tests give their own.
    using Clock = std::function<int64_t()>;
    // When the counts together pass this, all are scaled down to 90% of it and those below one start are dropped.
    static constexpr double kDefaultMaxTotal = 1000;

    explicit CUsage(std::string path = kUsagePath, Clock clock = {}, double maxTotal = kDefaultMaxTotal);

    // Records a start of `entry` of the list file `listPath` now and saves the file. A file that cannot be read
    // (damaged, cut off, of a newer version) is logged and begun anew; false, logged, when the save failed.
    bool Count(const std::string& listPath, const ShortcutEntry& entry);
    // The weight of use of each of `entries`, by position: the count of starts, times 4 when the last was within
    // the hour, 2 within the day, 1/2 within the week, 1/4 before; 0 for an entry never started.
    std::vector<double> Weights(const std::string& listPath, std::span<const ShortcutEntry> entries) const;

private:
    struct Record {
        double count = 0;
        int64_t last = 0;
    };
    struct Keyed {
        std::string key;
        Record record;
    };

    std::vector<Keyed> Load() const;

    std::string m_path;
    Clock m_clock;
    double m_maxTotal;
};

// SPDX-License-Identifier: MIT
// Writes a list at the entry cap as the program saves it, in name order, from the entries people keep (EntryMaker),
// and the record that makes a start in FOLDER load it: FOLDER/list.xml and FOLDER/CFG/Config.dat. With "unsorted"
// the entries stay in the order they were made, as in a list written by hand or by another program, so that a load
// sorts them. bench/list-at-cap.sh runs it.
// Usage: quillrun_list_at_cap FOLDER [unsorted]
#include "app/NameOrder.h"
#include "bench/EntryMaker.h"
#include "config/ListFile.h"
#include "config/ListFileReader.h"
#include "config/SettingRecord.h"
#include "vorn/CAtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    namespace fs = std::filesystem;
    const bool sorted = argc == 2;
    if (argc != 2 && (argc != 3 || std::strcmp(argv[2], "unsorted") != 0)) {
        std::fprintf(stderr, "usage: %s FOLDER [unsorted]\n", argv[0]);
        return 2;
    }
    std::error_code error;
    const fs::path folder = fs::absolute(argv[1], error);
    fs::create_directories(folder / "CFG", error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    Bench::EntryMaker maker;
    std::vector<ShortcutEntry> entries;
    entries.reserve(Config::kMaxListEntries);
    for (size_t i = 0; i < Config::kMaxListEntries; ++i)
        entries.push_back(maker.Next());
    if (sorted) {
        std::stable_sort(entries.begin(), entries.end(), [](const ShortcutEntry& a, const ShortcutEntry& b) {
            return CompareNames(a.Name, b.Name) < 0;
        });
    }
    const std::string list = (folder / "list.xml").string();
    if (!Config::SaveListFile(list, std::span<const ShortcutEntry>(entries))) {
        std::fprintf(stderr, "cannot write %s\n", list.c_str());
        return 1;
    }
    Vorn::CAtomicFile record;
    if (!record.Open((folder / "CFG" / "Config.dat").string(), Vorn::CAtomicFile::Target::OwnFile) ||
        !Config::WriteSettingRecord(record, list)) {
        std::fprintf(stderr, "cannot write the record in %s\n", folder.c_str());
        return 1;
    }
    std::printf("%s: %zu entries, %ju bytes\n", list.c_str(), entries.size(),
                static_cast<std::uintmax_t>(fs::file_size(list, error)));
    return 0;
}

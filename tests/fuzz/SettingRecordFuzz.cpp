// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the record reader. A path it reads must be written back as a record that reads the same,
// since every load of the list writes the record again.
#include "config/SettingRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Config::DecodeSettingRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    if (path.empty())
        return 0;
    const std::string record = Config::EncodeSettingRecord(path);
    if (Config::DecodeSettingRecord(record) != path) {
        std::fprintf(stderr, "a path of %zu bytes read from a record is written as %zu bytes that read differently\n",
                     path.size(), record.size());
        std::abort();
    }
    return 0;
}

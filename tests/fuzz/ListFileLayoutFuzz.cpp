// SPDX-License-Identifier: MIT
// Holds the list-file reader's ways of reading against each other: where a file is read as the program's own
// layout, the parser must give the same entries, and the own layout read from the file's CP949 bytes value by value
// must give what it gives from the whole file made UTF-8 (and nothing where that cannot be made). The CP949
// decoding, which converts character by character, is held against iconv converting the whole file at once.
#include "config/CodePage.h"
#include "config/detail/ListFileText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// The whole of `bytes` through one iconv call per buffer; none where iconv stops at a sequence.
std::optional<std::string> Cp949ToUtf8ByIconv(const std::string& bytes)
{
    const iconv_t handle = iconv_open("UTF-8", "CP949");
    if (handle == reinterpret_cast<iconv_t>(-1))
        std::abort();
    std::string out(bytes.size() * 3 + 16, '\0');
    char* source = const_cast<char*>(bytes.data());
    size_t sourceLeft = bytes.size();
    char* target = out.data();
    size_t targetLeft = out.size();
    const size_t result = iconv(handle, &source, &sourceLeft, &target, &targetLeft);
    iconv_close(handle);
    if (result == static_cast<size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - targetLeft);
    return out;
}

bool SameEntries(const std::vector<Config::ListFileEntry>& a, const std::vector<Config::ListFileEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Path != b[i].Path || a[i].Folder != b[i].Folder || a[i].Name != b[i].Name ||
            a[i].Parameter != b[i].Parameter)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (Config::Cp949ToUtf8(bytes) != Cp949ToUtf8ByIconv(bytes)) {
        std::fprintf(stderr, "CP949 decoding differs from iconv's\n");
        std::abort();
    }

    const std::optional<std::vector<Config::ListFileEntry>> fromBytes = Config::detail::ReadOwnLayoutCp949(bytes);
    const std::optional<std::string> text = Config::detail::AsUtf8(bytes);
    const std::optional<std::vector<Config::ListFileEntry>> own =
        text ? Config::detail::ReadOwnLayout(*text) : std::nullopt;
    if (fromBytes && (!own || !SameEntries(*fromBytes, *own))) {
        std::fprintf(stderr, "the own layout read from the bytes differs from the one read from the text\n");
        std::abort();
    }
    // A file that starts with the layout's first line, with no byte-order mark before it, is CP949 either way.
    if (own && !fromBytes && bytes.rfind("<?xml", 0) == 0) {
        std::fprintf(stderr, "the own layout is read from the text but not from the bytes\n");
        std::abort();
    }
    if (!own)
        return 0;
    std::vector<Config::ListFileEntry> parsed;
    if (Config::detail::ParseXml(*text, parsed) != Config::ListFileStatus::Done || !SameEntries(*own, parsed)) {
        std::fprintf(stderr, "the own layout reads %zu entries, the parser %zu\n", own->size(), parsed.size());
        std::abort();
    }
    return 0;
}

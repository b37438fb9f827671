// SPDX-License-Identifier: MIT
#include "app/detail/DiskBytes.h"

#include "config/ListFileReader.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace detail {

namespace {

// Why a file could not be opened or read: nothing there, or something that is no readable list file.
DiskBytes NotRead(const std::string& path)
{
    std::error_code error;
    const bool exists = std::filesystem::exists(Vorn::FileSystemPath(path), error);
    return exists || error ? DiskBytes::Unreadable : DiskBytes::Missing;
}

// Large enough that a list file takes few reads, small enough to stay in the cache while it is compared.
constexpr size_t kPiece = 64u << 10;

} // namespace

DiskBytes ReadDiskBytes(const std::string& path, std::string& bytes)
{
    if (Vorn::ReadRegularFile(path, Vorn::LinkPolicy::Follow, Config::kMaxListFileSize, bytes))
        return DiskBytes::Read;
    bytes.clear();
    return NotRead(path);
}

DiskBytes CompareDiskBytes(const std::string& path, std::string_view expected)
{
    std::FILE* file = Vorn::OpenRegularFileStream(path, Vorn::LinkPolicy::Follow);
    if (!file)
        return NotRead(path);
    // Read straight into the piece: the stream's own buffer would only add a copy.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    DiskBytes result = DiskBytes::Same;
    for (;;) {
        // One byte more than is left to compare, so that a longer file is told at once.
        const size_t wanted = std::min(kPiece, expected.size() + 1);
        const size_t got = std::fread(piece.get(), 1, wanted, file);
        if (got < wanted && std::ferror(file)) {
            result = DiskBytes::Unreadable;
            break;
        }
        if (got > expected.size() || std::memcmp(piece.get(), expected.data(), got) != 0) {
            result = DiskBytes::Differs;
            break;
        }
        expected.remove_prefix(got);
        if (got < wanted) {
            // The end of the file: every byte matched; any left of `expected` are missing from it.
            if (!expected.empty())
                result = DiskBytes::Differs;
            break;
        }
    }
    std::fclose(file);
    return result;
}

} // namespace detail

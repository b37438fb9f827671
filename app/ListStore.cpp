// SPDX-License-Identifier: MIT
#include "app/ListStore.h"

#include "config/ListFileReader.h"
#include "vorn/CAtomicFile.h"
#include "vorn/ContentHash.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"
#include "vorn/log/Log.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// A kept file: a header line naming what it holds, a line of the time and the two sizes, then the list's path and
// the list file's bytes, with nothing after them.
constexpr std::string_view kHeader = "Quillrun kept list 1\n";
constexpr std::string_view kBaseSuffix = ".base";
constexpr std::string_view kVersionSuffix = ".version";
// The longest path kept; more than any system's.
constexpr size_t kMaxPathSize = 64 * 1024;
constexpr size_t kMaxKeptSize = Config::kMaxListFileSize + kMaxPathSize + 128;

int64_t SystemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What a kept file holds ahead of the list file's bytes.
std::string KeptHeader(const std::string& listPath, int64_t time, size_t byteCount)
{
    std::string text(kHeader);
    text += std::to_string(time) + ' ' + std::to_string(listPath.size()) + ' ' + std::to_string(byteCount) + '\n';
    text += listPath;
    return text;
}

template <typename Number> bool TakeNumber(std::string_view& text, char end, Number& value)
{
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop == text.data() + text.size() || *stop != end)
        return false;
    text.remove_prefix(static_cast<size_t>(stop - text.data()) + 1);
    return true;
}

// The version of `listPath` that `text` holds; none when it is damaged or holds another list.
std::optional<KeptListVersion> Decode(std::string_view text, const std::string& listPath)
{
    if (!text.starts_with(kHeader))
        return std::nullopt;
    text.remove_prefix(kHeader.size());
    KeptListVersion version;
    size_t pathSize = 0;
    size_t byteSize = 0;
    if (!TakeNumber(text, ' ', version.time) || !TakeNumber(text, ' ', pathSize) || !TakeNumber(text, '\n', byteSize))
        return std::nullopt;
    if (pathSize > text.size() || text.size() - pathSize != byteSize || text.substr(0, pathSize) != listPath)
        return std::nullopt;
    version.bytes = text.substr(pathSize);
    return version;
}

std::optional<KeptListVersion> ReadKept(const std::string& file, const std::string& listPath)
{
    std::string text;
    const Vorn::OwnFileRead read = Vorn::ReadOwnFile(file, kMaxKeptSize, text);
    if (read == Vorn::OwnFileRead::Missing)
        return std::nullopt;
    std::optional<KeptListVersion> version;
    if (read == Vorn::OwnFileRead::Read)
        version = Decode(text, listPath);
    if (!version)
        Vorn::CLogInfo().Format("CListStore: %s is not a kept list of %s, passed over", file.c_str(), listPath.c_str());
    return version;
}

// A base is written each time a list becomes the current one, and one lost in a crash is missed by nothing but a
// merge of a conflict copy after it: it is not waited on. A kept version is.
// Writes the kept file `file`: `header`, then the list file's `bytes` as they are, not copied.
bool WriteKept(const std::string& folder, const std::string& file, const std::string& header, std::string_view bytes,
               bool flush)
{
    Vorn::EnsureDirectory(folder);
    Vorn::CAtomicFile out;
    out.SetFlush(flush);
    if (out.Open(file, Vorn::CAtomicFile::Target::OwnFile) && out.Write(header) && out.Commit(bytes))
        return true;
    Vorn::CLogError().Format("CListStore: cannot write %s. %s", file.c_str(), out.ErrorText().c_str());
    return false;
}

} // namespace

CListStore::CListStore(std::string folder, Clock clock)
    : m_folder(std::move(folder)), m_clock(clock ? std::move(clock) : Clock(SystemSeconds))
{}

std::string CListStore::FileStem(const std::string& listPath) const
{
    char key[17];
    std::snprintf(key, sizeof key, "%016" PRIx64, Vorn::ContentHash(Vorn::AbsolutePath(listPath)));
    return m_folder + Vorn::kPathSeparator + key;
}

std::optional<std::string> CListStore::Base(const std::string& listPath) const
{
    std::optional<KeptListVersion> base =
        ReadKept(FileStem(listPath) + std::string(kBaseSuffix), Vorn::AbsolutePath(listPath));
    if (!base)
        return std::nullopt;
    return std::move(base->bytes);
}

bool CListStore::SetBase(const std::string& listPath, std::string_view bytes)
{
    return WriteKept(m_folder, FileStem(listPath) + std::string(kBaseSuffix),
                     KeptHeader(Vorn::AbsolutePath(listPath), m_clock(), bytes.size()), bytes, false);
}

std::vector<uint64_t> CListStore::VersionNumbers(const std::string& stem) const
{
    const std::string prefix = stem.substr(m_folder.size() + 1) + ".";
    std::vector<uint64_t> numbers;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Vorn::FileSystemPath(m_folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::u8string name8 = it->path().filename().u8string();
        const std::string_view name(reinterpret_cast<const char*>(name8.data()), name8.size());
        if (!name.starts_with(prefix) || !name.ends_with(kVersionSuffix))
            continue;
        const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - kVersionSuffix.size());
        uint64_t number = 0;
        const auto [stop, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (failed == std::errc() && stop == digits.data() + digits.size())
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool CListStore::KeepVersion(const std::string& listPath, std::string_view bytes)
{
    const std::string stem = FileStem(listPath);
    std::vector<uint64_t> numbers = VersionNumbers(stem);
    const uint64_t next = numbers.empty() ? 1 : numbers.back() + 1;
    if (!WriteKept(m_folder, stem + '.' + std::to_string(next) + std::string(kVersionSuffix),
                   KeptHeader(Vorn::AbsolutePath(listPath), m_clock(), bytes.size()), bytes, true))
        return false;
    numbers.push_back(next);
    for (size_t i = 0; i + kHistoryLength < numbers.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove(
            Vorn::FileSystemPath(stem + '.' + std::to_string(numbers[i]) + std::string(kVersionSuffix)), ignored);
    }
    return true;
}

std::vector<KeptListVersion> CListStore::History(const std::string& listPath) const
{
    const std::string stem = FileStem(listPath);
    const std::string absolute = Vorn::AbsolutePath(listPath);
    std::vector<uint64_t> numbers = VersionNumbers(stem);
    std::vector<KeptListVersion> history;
    for (auto number = numbers.rbegin(); number != numbers.rend() && history.size() < kHistoryLength; ++number) {
        if (std::optional<KeptListVersion> version =
                ReadKept(stem + '.' + std::to_string(*number) + std::string(kVersionSuffix), absolute))
            history.push_back(std::move(*version));
    }
    return history;
}

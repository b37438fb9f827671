// SPDX-License-Identifier: MIT
#include "app/Usage.h"

#include "vorn/CAtomicFile.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"
#include "vorn/log/Log.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace {

constexpr std::string_view kHeader = "Quillrun usage ";
constexpr int kVersion = 1;
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
// The separator of a key's parts: no value of an entry holds it.
constexpr char kKeySeparator = '\0';
constexpr size_t kKeyParts = 5;

constexpr int64_t kHour = 60 * 60;
constexpr int64_t kDay = 24 * kHour;
constexpr int64_t kWeek = 7 * kDay;

int64_t SystemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string EntryKey(const std::string& listKey, const ShortcutEntry& entry)
{
    std::string key = listKey;
    for (const std::string_view value : {std::string_view(entry.Name), std::string_view(entry.Parameter),
                                         std::string_view(entry.Path), std::string_view(entry.Folder)})
        key.append(1, kKeySeparator).append(value);
    return key;
}

// Texts in the file: a tab, a line end or a backslash is written as a backslash and a letter.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case kKeySeparator:
            out += "\\0";
            break;
        default:
            out.push_back(c);
        }
    }
}

bool Unescape(std::string_view text, std::string& out)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out.push_back('\\');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case '0':
            out.push_back(kKeySeparator);
            break;
        default:
            return false;
        }
    }
    return true;
}

template <typename Number> bool ParseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// One line: the count, the last start, then the key's five parts, separated by tabs.
bool ParseLine(std::string_view line, std::string& key, double& count, int64_t& last)
{
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != 2 + kKeyParts || !ParseNumber(fields[0], count) || !std::isfinite(count) || count <= 0 ||
        !ParseNumber(fields[1], last))
        return false;
    key.clear();
    for (size_t i = 2; i < fields.size(); ++i) {
        if (i > 2)
            key.push_back(kKeySeparator);
        if (!Unescape(fields[i], key))
            return false;
    }
    return true;
}

void LogIgnored(const std::string& path, const char* reason)
{
    Vorn::CLogError().Format("%s Usage file ignored (%s). %s", "CUsage::Load", reason, path.c_str());
}

} // namespace

CUsage::CUsage(std::string path, Clock clock, double maxTotal)
    : m_path(std::move(path)), m_clock(clock ? std::move(clock) : Clock(SystemSeconds)), m_maxTotal(maxTotal)
{}

std::vector<CUsage::Keyed> CUsage::Load() const
{
    std::string bytes;
    if (!Vorn::ReadRegularFile(m_path, Vorn::LinkPolicy::Refuse, kMaxFileBytes, bytes)) {
        // No file is no use yet; anything else at the name is worth a line.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(Vorn::FileSystemPath(m_path), error)))
            LogIgnored(m_path, "not a regular file of ours, too large or unreadable");
        return {};
    }
    std::vector<Keyed> records;
    std::string_view rest = bytes;
    const size_t headerEnd = rest.find('\n');
    int version = 0;
    if (headerEnd == std::string_view::npos || !rest.starts_with(kHeader) ||
        !ParseNumber(rest.substr(kHeader.size(), headerEnd - kHeader.size()), version) || version < kVersion) {
        LogIgnored(m_path, "damaged");
        return {};
    }
    if (version > kVersion) {
        LogIgnored(m_path, "of a newer version");
        return {};
    }
    rest.remove_prefix(headerEnd + 1);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            LogIgnored(m_path, "cut off");
            return {};
        }
        Keyed keyed;
        if (!ParseLine(rest.substr(0, end), keyed.key, keyed.record.count, keyed.record.last)) {
            LogIgnored(m_path, "damaged");
            return {};
        }
        records.push_back(std::move(keyed));
        rest.remove_prefix(end + 1);
    }
    return records;
}

bool CUsage::Count(const std::string& listPath, const ShortcutEntry& entry)
{
    std::vector<Keyed> records = Load();
    const std::string key = EntryKey(Vorn::AbsolutePath(listPath), entry);
    auto found = std::find_if(records.begin(), records.end(), [&](const Keyed& keyed) { return keyed.key == key; });
    if (found == records.end()) {
        records.push_back({key, {}});
        found = records.end() - 1;
    }
    found->record.count += 1;
    found->record.last = m_clock();

    double total = 0;
    for (const Keyed& keyed : records)
        total += keyed.record.count;
    if (total > m_maxTotal) {
        const double factor = 0.9 * m_maxTotal / total;
        std::erase_if(records, [&](Keyed& keyed) {
            keyed.record.count *= factor;
            return keyed.record.count < 1;
        });
    }

    std::string text(kHeader);
    text.append(std::to_string(kVersion)).push_back('\n');
    char number[64];
    for (const Keyed& keyed : records) {
        const auto written = std::to_chars(number, number + sizeof number, keyed.record.count);
        text.append(number, written.ptr).push_back('\t');
        text.append(std::to_string(keyed.record.last));
        size_t start = 0;
        for (size_t part = 0; part < kKeyParts; ++part) {
            const size_t end = part + 1 < kKeyParts ? keyed.key.find(kKeySeparator, start) : keyed.key.size();
            text.push_back('\t');
            AppendEscaped(text, std::string_view(keyed.key).substr(start, end - start));
            start = end + 1;
        }
        text.push_back('\n');
    }

    if (const std::string folder = Vorn::FolderOfPath(m_path); !folder.empty())
        Vorn::EnsureDirectory(folder);
    Vorn::CAtomicFile file;
    if (!file.Open(m_path, Vorn::CAtomicFile::Target::OwnFile) || !file.Commit(text)) {
        Vorn::CLogError().Format("%s Usage file not saved. %s %s", "CUsage::Count", m_path.c_str(),
                                 file.ErrorText().c_str());
        return false;
    }
    return true;
}

std::vector<double> CUsage::Weights(const std::string& listPath, std::span<const ShortcutEntry> entries) const
{
    std::vector<double> weights(entries.size(), 0.0);
    const std::vector<Keyed> records = Load();
    if (records.empty())
        return weights;
    std::unordered_map<std::string_view, const Record*> byKey;
    for (const Keyed& keyed : records)
        byKey.emplace(keyed.key, &keyed.record);
    const int64_t now = m_clock();
    const std::string listKey = Vorn::AbsolutePath(listPath);
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto found = byKey.find(EntryKey(listKey, entries[i]));
        if (found == byKey.end())
            continue;
        const int64_t age = now - found->second->last;
        const double recency = age < kHour ? 4.0 : age < kDay ? 2.0 : age < kWeek ? 0.5 : 0.25;
        weights[i] = found->second->count * recency;
    }
    return weights;
}

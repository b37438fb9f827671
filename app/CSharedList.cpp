// SPDX-License-Identifier: MIT
#include "app/CSharedList.h"

#include "app/ListMerge.h"
#include "app/ShortcutList.h"
#include "app/detail/AlikeEnds.h"
#include "app/detail/DiskBytes.h"
#include "config/ListFileReader.h"
#include "vorn/ContentHash.h"
#include "vorn/FolderLock.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"
#include "vorn/log/Log.h"

#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

namespace {

// A name in `folder` that nothing stands at yet, made from `name`.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    std::filesystem::path candidate = folder / name;
    std::error_code error;
    for (int number = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, error)); ++number)
        candidate = folder / (name.u8string() + u8"." +
                              std::u8string(reinterpret_cast<const char8_t*>(std::to_string(number).c_str())));
    return candidate;
}

bool MoveInto(const std::string& file, const std::string& folder)
{
    Vorn::EnsureDirectory(folder);
    const std::filesystem::path from = Vorn::FileSystemPath(file);
    const std::filesystem::path to = FreeName(Vorn::FileSystemPath(folder), from.filename());
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) {
        // Another file system: a copy, then the original goes.
        error.clear();
        if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error))
            std::filesystem::remove(from, error);
    }
    return !error;
}

} // namespace

void CSharedList::MakeCurrent(const std::string& path, Config::WrittenListFile file)
{
    // The bases of another list tell nothing of this one. The store takes the base of a list as it becomes
    // current; a load or a save of the current list again only renews the one here.
    const bool newList = path != m_path;
    if (newList)
        Clear();
    m_path = path;
    const uint64_t hash = Vorn::ContentHash(file.bytes);
    m_base.clear();
    m_baseUnread = true;
    SetBaseFile(std::move(file), hash, newList);
}

const std::vector<ShortcutEntry>& CSharedList::BaseEntries()
{
    if (m_baseUnread) {
        // The bytes parsed when the list became current: they parse alike now.
        (void)ParseShortcuts(m_baseFile.bytes, m_base);
        m_baseUnread = false;
    }
    return m_base;
}

void CSharedList::SetBase(std::vector<ShortcutEntry> entries, std::string bytes, uint64_t hash, bool store)
{
    m_base = std::move(entries);
    m_baseUnread = false;
    Config::WrittenListFile file = std::move(m_spareFile);
    file.bytes = std::move(bytes);
    file.lineStarts.clear();
    SetBaseFile(std::move(file), hash, store);
}

void CSharedList::SetBaseFile(Config::WrittenListFile file, uint64_t hash, bool store)
{
    if (m_hasBase && hash != m_baseHash)
        RememberEarlierBase();
    else
        m_spareFile.bytes = std::move(m_baseFile.bytes);
    m_spareFile.lineStarts = std::move(m_baseFile.lineStarts);
    m_baseFile = std::move(file);
    m_baseHash = hash;
    m_hasBase = true;
    if (store)
        (void)m_store.SetBase(m_path, m_baseFile.bytes);
}

void CSharedList::RememberEarlierBase()
{
    m_earlierBases.push_front(std::move(m_baseFile.bytes));
    if (m_earlierBases.size() > kEarlierBases) {
        m_spareFile.bytes = std::move(m_earlierBases.back());
        m_earlierBases.pop_back();
    }
}

void CSharedList::TakeAsBase(const std::vector<ShortcutEntry>& ours, size_t front, size_t back)
{
    // Only the entries between the ends are new: the rest of the base stays, with its texts' storage.
    const auto first = static_cast<std::ptrdiff_t>(front);
    const auto last = static_cast<std::ptrdiff_t>(back);
    m_base.erase(m_base.begin() + first, m_base.end() - last);
    m_base.insert(m_base.begin() + first, ours.begin() + first, ours.end() - last);
    m_baseUnread = false;
}

void CSharedList::KeepReplaced()
{
    if (m_hasBase && !m_baseFile.bytes.empty())
        (void)m_store.KeepVersion(m_path, m_baseFile.bytes);
}

void CSharedList::Clear()
{
    m_path.clear();
    m_base.clear();
    m_baseUnread = false;
    m_earlierBases.clear();
    m_baseFile.bytes.clear();
    m_baseFile.lineStarts.clear();
    m_spareFile = {};
    m_baseHash = 0;
    m_hasBase = false;
}

Config::ListFileResult CSharedList::Load(const std::string& path, std::vector<ShortcutEntry>& entries,
                                         ShortcutEntry* lastRead)
{
    std::vector<Config::ListFileEntry> read;
    std::string bytes;
    const Config::ListFileResult loaded = Config::LoadListFile(path, read, bytes);
    if (!loaded)
        return loaded;
    if (lastRead && !read.empty())
        *lastRead = ShortcutEntry(read.back().Name, read.back().Parameter, read.back().Path, read.back().Folder);
    entries = ShortcutsOfListFile(std::move(read));
    MakeCurrent(path, {std::move(bytes), {}});
    return loaded;
}

CSharedList::SaveOutcome CSharedList::Save(std::vector<ShortcutEntry>& ours)
{
    SaveOutcome outcome;
    outcome.before = ours.size();
    // Copies on this machine save one at a time: between one's last check and its rename, another's rename would
    // go unseen and its change be lost.
    const Vorn::CFolderLock lock(Vorn::FolderOfPath(m_path), kFolderLockWaitMilliseconds);
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        // The file as this copy last read or wrote it, as it mostly is, is compared where it lies and not read.
        // Either it holds the base's bytes, or it is missing, or what it holds is merged and becomes the base: the
        // last check looks for the same.
        bool missing = false;
        if (!m_hasBase || detail::CompareDiskBytes(m_path, m_baseFile.bytes) != detail::DiskBytes::Same) {
            std::string found;
            const detail::DiskBytes read = detail::ReadDiskBytes(m_path, found);
            if (read == detail::DiskBytes::Unreadable) {
                outcome.unreadable = true;
                outcome.result = {Config::ListFileStatus::Unreadable, {}};
                return outcome;
            }
            missing = read == detail::DiskBytes::Missing;
            if (!missing && (!m_hasBase || found != m_baseFile.bytes)) {
                std::vector<ShortcutEntry> theirs;
                const Config::ListFileStatus parsed = ParseShortcuts(found, theirs);
                if (parsed != Config::ListFileStatus::Done) {
                    outcome.unreadable = true;
                    outcome.result = {parsed, {}};
                    return outcome;
                }
                MergeSummary summary;
                std::vector<ShortcutEntry> merged = m_hasBase ? MergeLists(BaseEntries(), ours, theirs, &summary)
                                                              : MergeAdditions(ours, theirs, &summary);
                if (summary.oursLost)
                    KeepReplaced();
                ours = std::move(merged);
                outcome.merged = true;
                // What is merged now is the base of the next merge, should this save have to merge again.
                const uint64_t hash = Vorn::ContentHash(found);
                SetBase(std::move(theirs), std::move(found), hash, false);
            }
        }

        const detail::DiskBytes expected = missing ? detail::DiskBytes::Missing : detail::DiskBytes::Same;
        // The file written goes to the base; the storage of an earlier base takes it, so a save allocates none. The
        // lines of the entries alike at both ends are copied from the base's file where this copy wrote it.
        Config::WrittenListFile written = std::move(m_spareFile);
        const detail::AlikeEnds alike = m_baseUnread ? detail::AlikeEnds{} : detail::FindAlikeEnds(m_base, ours);
        const Config::ListFileResult saved = Config::SaveListFile(
            m_path, Config::ListEntriesOf(std::span<const ShortcutEntry>(ours)),
            [&](std::string_view) {
                if (m_beforeLastCheck)
                    m_beforeLastCheck();
                return detail::CompareDiskBytes(m_path, m_baseFile.bytes) == expected;
            },
            {&m_baseFile, alike.front, alike.back}, written);
        if (saved.status == Config::ListFileStatus::Declined) {
            m_spareFile = std::move(written);
            continue;
        }
        outcome.result = saved;
        if (!saved)
            return outcome;
        outcome.after = ours.size();
        const uint64_t hash = Vorn::ContentHash(written.bytes);
        // Kept in memory only: while this copy runs the base is here, and the next load stores the file's.
        TakeAsBase(ours, alike.front, alike.back);
        SetBaseFile(std::move(written), hash, false);
        if (outcome.merged)
            Vorn::CLogInfo().Format("CSharedList: the save of %s merged a change made elsewhere: %s entries before, "
                                    "%s after",
                                    m_path.c_str(), std::to_string(outcome.before).c_str(),
                                    std::to_string(outcome.after).c_str());
        return outcome;
    }
    outcome.result = {Config::ListFileStatus::Declined, {}};
    Vorn::CLogError().Format("CSharedList: %s kept changing; the save gave up after %d tries", m_path.c_str(),
                             kSaveAttempts);
    return outcome;
}

Config::ListFileResult CSharedList::SaveAs(const std::string& path, const std::vector<ShortcutEntry>& entries)
{
    Config::WrittenListFile written;
    const Config::ListFileResult saved =
        Config::SaveListFile(path, Config::ListEntriesOf(std::span<const ShortcutEntry>(entries)), {}, {}, written);
    if (!saved)
        return saved;
    MakeCurrent(path, std::move(written));
    return saved;
}

CSharedList::TakeOutcome CSharedList::Take(ListFileSnapshot&& theirs, std::vector<ShortcutEntry>& ours)
{
    TakeOutcome outcome;
    if (m_path.empty() || (m_hasBase && theirs.hash == m_baseHash))
        return outcome;
    std::vector<ShortcutEntry> theirEntries = ShortcutsOfListFile(std::move(theirs.entries));
    MergeSummary summary;
    std::vector<ShortcutEntry> merged = m_hasBase ? MergeLists(BaseEntries(), ours, theirEntries, &summary)
                                                  : MergeAdditions(ours, theirEntries, &summary);
    if (summary.oursLost) {
        KeepReplaced();
        outcome.kept = true;
    }
    const size_t before = ours.size();
    outcome.changed = !summary.sameAsOurs;
    ours = std::move(merged);
    const bool fileHoldsAll = summary.sameAsTheirs;
    // The file holds this base, and a load stores it: writing it here would only slow the view's update.
    SetBase(std::move(theirEntries), std::move(theirs.bytes), theirs.hash, false);
    Vorn::CLogInfo().Format("CSharedList: merged a change of %s made elsewhere: %s entries before, %s after",
                            m_path.c_str(), std::to_string(before).c_str(), std::to_string(ours.size()).c_str());
    if (!fileHoldsAll)
        outcome.rewrite = Save(ours);
    return outcome;
}

std::optional<size_t> CSharedList::MergeConflictCopy(const std::string& copyPath, std::vector<ShortcutEntry>& ours,
                                                     const std::string& conflictFolder)
{
    if (m_path.empty())
        return std::nullopt;
    std::string bytes;
    std::vector<ShortcutEntry> copy;
    if (!Vorn::ReadRegularFile(copyPath, Vorn::LinkPolicy::Refuse, Config::kMaxListFileSize, bytes) ||
        ParseShortcuts(bytes, copy) != Config::ListFileStatus::Done) {
        Vorn::CLogError().Format("CSharedList: the conflict copy %s cannot be read; left where it is",
                                 copyPath.c_str());
        return std::nullopt;
    }

    // The version the copy most likely grew from: of those known here, the one that shares most entries with it and,
    // of those alike, holds fewest that it lacks. The copy's own version tells nothing of what it changed.
    std::vector<std::vector<ShortcutEntry>> candidates;
    if (m_hasBase)
        candidates.push_back(BaseEntries());
    std::vector<std::string> kept(m_earlierBases.begin(), m_earlierBases.end());
    if (std::optional<std::string> stored = m_store.Base(m_path))
        kept.push_back(std::move(*stored));
    for (KeptListVersion& version : m_store.History(m_path))
        kept.push_back(std::move(version.bytes));
    for (const std::string& version : kept) {
        std::vector<ShortcutEntry> entries;
        if (ParseShortcuts(version, entries) == Config::ListFileStatus::Done)
            candidates.push_back(std::move(entries));
    }
    const std::vector<ShortcutEntry>* base = nullptr;
    size_t mostShared = 0;
    size_t fewestOther = 0;
    for (const std::vector<ShortcutEntry>& candidate : candidates) {
        const size_t shared = SharedEntryCount(candidate, copy);
        const size_t other = candidate.size() - shared;
        if (shared == 0 || (other == 0 && shared == copy.size()))
            continue;
        if (shared > mostShared || (shared == mostShared && other < fewestOther)) {
            mostShared = shared;
            fewestOther = other;
            base = &candidate;
        }
    }

    const std::vector<ShortcutEntry> before = ours;
    ours = base ? MergeLists(*base, ours, copy) : MergeAdditions(ours, copy);
    const size_t cameIn = MissingEntries(ours, before).size();
    if (!Save(ours)) {
        ours = before;
        return std::nullopt;
    }
    Vorn::CLogInfo().Format("CSharedList: merged the conflict copy %s into %s: %s entries came in", copyPath.c_str(),
                            m_path.c_str(), std::to_string(cameIn).c_str());
    if (!MoveInto(copyPath, conflictFolder))
        Vorn::CLogError().Format("CSharedList: the conflict copy %s could not be moved to %s", copyPath.c_str(),
                                 conflictFolder.c_str());
    return cameIn;
}

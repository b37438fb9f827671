// SPDX-License-Identifier: MIT
#include "app/CSharedList.h"

#include "app/ListMerge.h"
#include "app/ShortcutList.h"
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

// The list file as it stands on disk at one moment. Its bytes are compared, not hashed: a hash of the whole file
// costs more than the rest of a save's checks.
struct DiskState {
    enum class Kind { Missing, Read, Unreadable };
    Kind kind = Kind::Missing;
    std::string bytes;

    bool SameAs(const DiskState& other) const { return kind == other.kind && bytes == other.bytes; }
};

DiskState ReadDisk(const std::string& path)
{
    DiskState state;
    if (Vorn::ReadRegularFile(path, Vorn::LinkPolicy::Follow, Config::kMaxListFileSize, state.bytes)) {
        state.kind = DiskState::Kind::Read;
        return state;
    }
    state.bytes.clear();
    std::error_code error;
    const bool exists = std::filesystem::exists(Vorn::FileSystemPath(path), error);
    state.kind = exists || error ? DiskState::Kind::Unreadable : DiskState::Kind::Missing;
    return state;
}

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

void CSharedList::SetBase(std::vector<ShortcutEntry> entries, std::string bytes, uint64_t hash, bool store)
{
    if (m_hasBase && hash != m_baseHash)
        RememberEarlierBase();
    m_base = std::move(entries);
    m_baseBytes = std::move(bytes);
    m_baseHash = hash;
    m_hasBase = true;
    if (store)
        (void)m_store.SetBase(m_path, m_baseBytes);
}

void CSharedList::RememberEarlierBase()
{
    m_earlierBases.push_front(std::move(m_baseBytes));
    if (m_earlierBases.size() > kEarlierBases)
        m_earlierBases.pop_back();
}

void CSharedList::KeepReplaced()
{
    if (m_hasBase && !m_baseBytes.empty())
        (void)m_store.KeepVersion(m_path, m_baseBytes);
}

void CSharedList::Clear()
{
    m_path.clear();
    m_base.clear();
    m_earlierBases.clear();
    m_baseBytes.clear();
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
    // The bases of another list tell nothing of this one. The store takes the base of a list as it becomes
    // current; a load of the current list again only renews the one here.
    const bool newList = path != m_path;
    if (newList)
        Clear();
    m_path = path;
    const uint64_t hash = Vorn::ContentHash(bytes);
    SetBase(entries, std::move(bytes), hash, newList);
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
        DiskState found = ReadDisk(m_path);
        if (found.kind == DiskState::Kind::Unreadable) {
            outcome.unreadable = true;
            outcome.result = {Config::ListFileStatus::Unreadable, {}};
            return outcome;
        }
        if (found.kind == DiskState::Kind::Read && (!m_hasBase || found.bytes != m_baseBytes)) {
            std::vector<ShortcutEntry> theirs;
            const Config::ListFileStatus parsed = ParseShortcuts(found.bytes, theirs);
            if (parsed != Config::ListFileStatus::Done) {
                outcome.unreadable = true;
                outcome.result = {parsed, {}};
                return outcome;
            }
            MergeSummary summary;
            std::vector<ShortcutEntry> merged =
                m_hasBase ? MergeLists(m_base, ours, theirs, &summary) : MergeAdditions(ours, theirs, &summary);
            if (summary.oursLost)
                KeepReplaced();
            ours = std::move(merged);
            outcome.merged = true;
            // What is merged now is the base of the next merge, should this save have to merge again.
            RememberEarlierBase();
            m_base = std::move(theirs);
            m_baseBytes = found.bytes;
            m_baseHash = Vorn::ContentHash(m_baseBytes);
            m_hasBase = true;
        }

        std::string written;
        const Config::ListFileResult saved =
            Config::SaveListFile(m_path, std::span<const ShortcutEntry>(ours), [&](std::string_view contents) {
                if (m_beforeLastCheck)
                    m_beforeLastCheck();
                if (!ReadDisk(m_path).SameAs(found))
                    return false;
                written = contents;
                return true;
            });
        if (saved.status == Config::ListFileStatus::Declined)
            continue;
        outcome.result = saved;
        if (!saved)
            return outcome;
        outcome.after = ours.size();
        const uint64_t hash = Vorn::ContentHash(written);
        // Kept in memory only: while this copy runs the base is here, and the next load stores the file's.
        SetBase(ours, std::move(written), hash, false);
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
    std::string written;
    const Config::ListFileResult saved =
        Config::SaveListFile(path, std::span<const ShortcutEntry>(entries), [&](std::string_view contents) {
            written = contents;
            return true;
        });
    if (!saved)
        return saved;
    const bool newList = path != m_path;
    if (newList)
        Clear();
    m_path = path;
    const uint64_t hash = Vorn::ContentHash(written);
    SetBase(entries, std::move(written), hash, newList);
    return saved;
}

CSharedList::TakeOutcome CSharedList::Take(ListFileSnapshot&& theirs, std::vector<ShortcutEntry>& ours)
{
    TakeOutcome outcome;
    if (m_path.empty() || (m_hasBase && theirs.hash == m_baseHash))
        return outcome;
    std::vector<ShortcutEntry> theirEntries = ShortcutsOfListFile(std::move(theirs.entries));
    MergeSummary summary;
    std::vector<ShortcutEntry> merged =
        m_hasBase ? MergeLists(m_base, ours, theirEntries, &summary) : MergeAdditions(ours, theirEntries, &summary);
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
        candidates.push_back(m_base);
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

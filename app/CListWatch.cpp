// SPDX-License-Identifier: MIT
#include "app/CListWatch.h"

#include "app/ConflictCopyName.h"
#include "config/ListFileReader.h"
#include "vorn/ContentHash.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"
#include "vorn/log/Log.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Utf8Name(const std::filesystem::path& path)
{
    const std::u8string name = path.filename().u8string();
    return {reinterpret_cast<const char*>(name.data()), name.size()};
}

} // namespace

CListWatch::CListWatch(Platform::IWindowSystem& port, IListFileEvents& events, Clock clock)
    : m_port(port), m_events(events), m_clock(clock ? std::move(clock) : Clock(SteadyMilliseconds))
{}

CListWatch::~CListWatch()
{
    Clear();
}

int64_t CListWatch::Now() const
{
    return m_clock();
}

void CListWatch::WatchListFile(const std::string& path, uint64_t hash)
{
    if (m_watching && path == m_path) {
        // The window's own load or save: its content is no change, whatever the folder reports of it.
        m_knownHash = hash;
        return;
    }
    Clear();
    m_watching = true;
    m_path = path;
    m_folder = Vorn::FolderOfPath(path);
    m_fileName = path.substr(m_folder.size());
    m_knownHash = hash;
    const std::string folder = m_folder.empty() ? std::string(".") : m_folder;

    if (!m_folderWatch)
        m_folderWatch = m_port.CreateFolderWatch(*this);
    WatchFolder();
    m_staleMetadata = Vorn::MayServeStaleMetadata(folder);
    m_stamp = Vorn::StampOfFile(path);
    // A list whose file is not there yet is not told gone before it was ever seen.
    m_toldGone = !m_stamp.exists;
    m_lastContentRead = m_lastFolderScan = Now();

    if (!m_pollTimer)
        m_pollTimer = m_port.CreateTimer();
    if (m_pollTimer) {
        const uint64_t generation = m_generation;
        m_pollTimer->Start(kPollMilliseconds, true, [this, generation] {
            if (generation == m_generation)
                Poll();
        });
    }
    ScanFolder();
}

void CListWatch::WatchFolder()
{
    m_notified = m_folderWatch && m_folderWatch->Watch(m_folder.empty() ? std::string(".") : m_folder);
}

void CListWatch::StopWatching()
{
    Clear();
}

void CListWatch::Clear()
{
    ++m_generation;
    if (m_folderWatch)
        m_folderWatch->Stop();
    if (m_pollTimer)
        m_pollTimer->Stop();
    if (m_workTimer)
        m_workTimer->Stop();
    m_watching = m_notified = m_staleMetadata = false;
    m_path.clear();
    m_folder.clear();
    m_fileName.clear();
    m_stamp = {};
    m_changeDue.reset();
    m_failingSince.reset();
    m_toldGone = m_toldUnreadable = false;
    m_copies.clear();
    m_reportedCopies.clear();
}

void CListWatch::OnFolderChanged(const std::string& name)
{
    if (!m_watching)
        return;
    if (name.empty()) {
        // Notifications were lost, or the folder itself was moved or deleted (which ends its watch): anything may
        // have changed, and the folder at the list's path is watched anew.
        WatchFolder();
        NoteChange();
        ScanFolder();
    } else if (name == m_fileName) {
        NoteChange();
    } else if (IsConflictCopyName(m_fileName, name)) {
        NoteCopy(name);
        Reschedule();
    }
}

void CListWatch::Poll()
{
    if (!m_watching)
        return;
    const int64_t now = Now();
    const Vorn::FileStamp stamp = Vorn::StampOfFile(m_path);
    if (stamp != m_stamp) {
        m_stamp = stamp;
        NoteChange();
    } else if (m_staleMetadata && !m_changeDue &&
               now - m_lastContentRead >= kStaleContentReadMilliseconds - kPollMilliseconds / 2) {
        // Metadata cached by the mount may hide another host's write: the content itself is compared, at every
        // second poll (half a poll spared: a loop's timer may fire a little early).
        m_changeDue = now;
        m_changeSince = now;
        OnWorkDue();
        if (!m_watching)
            return;
    }
    if ((!m_notified || m_staleMetadata) && now - m_lastFolderScan >= kFolderScanMilliseconds - kPollMilliseconds / 2) {
        // A folder that was gone, or gave no notification, may give it now.
        if (!m_notified)
            WatchFolder();
        ScanFolder();
    }
}

void CListWatch::NoteChange()
{
    const int64_t now = Now();
    if (!m_changeDue)
        m_changeSince = now;
    m_changeDue = std::min<int64_t>(now + kSettleMilliseconds, m_changeSince + kLongestWaitMilliseconds);
    Reschedule();
}

void CListWatch::NoteCopy(const std::string& name)
{
    if (m_reportedCopies.contains(name))
        return;
    PendingCopy& copy = m_copies[name];
    copy.due = Now() + kSettleMilliseconds;
    copy.stamp = Vorn::StampOfFile(m_folder + name);
}

void CListWatch::ScanFolder()
{
    m_lastFolderScan = Now();
    std::error_code error;
    std::filesystem::directory_iterator entries(Vorn::FileSystemPath(m_folder.empty() ? "." : m_folder), error);
    for (const auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        const std::string name = Utf8Name(entries->path());
        if (!m_copies.contains(name) && IsConflictCopyName(m_fileName, name))
            NoteCopy(name);
    }
    Reschedule();
}

void CListWatch::OnWorkDue()
{
    const uint64_t generation = m_generation;
    const int64_t now = Now();
    if (m_changeDue && *m_changeDue <= now && !ReadListFile())
        return;
    if (generation != m_generation || !ReportCopies())
        return;
    Reschedule();
}

bool CListWatch::ReadListFile()
{
    const uint64_t generation = m_generation;
    m_changeDue.reset();
    m_lastContentRead = Now();
    // The stamp before the read: a write that lands during the read leaves a stamp that the next poll sees.
    m_stamp = Vorn::StampOfFile(m_path);
    std::string bytes;
    if (!m_stamp.exists)
        return Fail(Failure::Missing);
    // A file larger than any list is not read at all, at each retry.
    if (m_stamp.size > Config::kMaxListFileSize)
        return Fail(Failure::Unreadable);
    ++m_contentReads;
    if (!Vorn::ReadRegularFile(m_path, Vorn::LinkPolicy::Follow, Config::kMaxListFileSize, bytes))
        return Fail(Vorn::StampOfFile(m_path).exists ? Failure::Unreadable : Failure::Missing);

    // What was read is hashed, not what the metadata says: a mount may serve new content cut to an old size.
    const uint64_t hash = Vorn::ContentHash(bytes);
    std::vector<Config::ListFileEntry> entries;
    if (hash != m_knownHash && Config::ParseListFile(bytes, entries) != Config::ListFileStatus::Done)
        return Fail(Failure::Unreadable);
    m_failingSince.reset();
    m_toldGone = m_toldUnreadable = false;
    if (hash == m_knownHash)
        return true;
    m_knownHash = hash;
    m_events.OnListFileChanged(ListFileSnapshot{std::move(bytes), hash, std::move(entries)});
    return generation == m_generation;
}

bool CListWatch::Fail(Failure failure)
{
    const int64_t now = Now();
    if (!m_failingSince)
        m_failingSince = now;
    if (now - *m_failingSince < kRetryForMilliseconds) {
        // Likely a writer in the middle of its work (a torn write, a delete before a rename): looked at again soon.
        m_changeDue = now + kRetryMilliseconds;
        m_changeSince = now;
        return true;
    }
    m_failingSince.reset();
    const uint64_t generation = m_generation;
    if (failure == Failure::Missing) {
        if (m_toldGone)
            return true;
        m_toldGone = true;
        Vorn::CLogError().Format("%s List file gone. %s", "CListWatch::ReadListFile", m_path.c_str());
        m_events.OnListFileGone();
    } else {
        if (m_toldUnreadable)
            return true;
        m_toldUnreadable = true;
        Vorn::CLogError().Format("%s List file unreadable, list kept. %s", "CListWatch::ReadListFile", m_path.c_str());
        m_events.OnListFileUnreadable();
    }
    return generation == m_generation;
}

bool CListWatch::ReportCopies()
{
    const uint64_t generation = m_generation;
    const int64_t now = Now();
    std::vector<std::string> settled;
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        if (it->second.due > now) {
            ++it;
            continue;
        }
        const Vorn::FileStamp stamp = Vorn::StampOfFile(m_folder + it->first);
        if (!stamp.exists) {
            it = m_copies.erase(it);
        } else if (stamp != it->second.stamp) {
            // Still being written.
            it->second.stamp = stamp;
            it->second.due = now + kSettleMilliseconds;
            ++it;
        } else {
            settled.push_back(it->first);
            m_reportedCopies.insert(it->first);
            it = m_copies.erase(it);
        }
    }
    for (const std::string& name : settled) {
        m_events.OnConflictCopy(m_folder + name);
        if (generation != m_generation)
            return false;
    }
    return true;
}

void CListWatch::Reschedule()
{
    std::optional<int64_t> due = m_changeDue;
    for (const auto& [name, copy] : m_copies)
        due = due ? std::min(*due, copy.due) : copy.due;
    if (!m_workTimer)
        m_workTimer = m_port.CreateTimer();
    if (!m_workTimer)
        return;
    if (!due) {
        m_workTimer->Stop();
        return;
    }
    const uint64_t generation = m_generation;
    const int64_t delay = std::max<int64_t>(0, *due - Now());
    m_workTimer->Start(static_cast<int>(delay), false, [this, generation] {
        if (generation == m_generation)
            OnWorkDue();
    });
}

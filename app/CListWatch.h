// SPDX-License-Identifier: MIT
// The watch of the list file that the window shows: the folder's change notification and a poll of the file's
// metadata find a change; the file is read once it has settled, and only a content other than the one known here
// (by its hash) is told, parsed. Sync clients' conflict copies that appear beside it are told once each.
#pragma once

#include "app/ListFileSnapshot.h"
#include "platform/IWindowSystem.h"
#include "vorn/FileStat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class CListWatch : public IListFileWatch, private Platform::IFolderWatchEvents {
public:
    // A monotonic clock in milliseconds.
    using Clock = std::function<int64_t()>;

    // How often the file's metadata is looked at.
    static constexpr int kPollMilliseconds = 1000;
    // How long a changed file must stay unchanged before it is read.
    static constexpr int kSettleMilliseconds = 200;
    // The longest a change waits for its file to settle: a file rewritten without pause is still read this often.
    static constexpr int kLongestWaitMilliseconds = 1000;
    // A file missing, cut short or not parsing is read again this often, for this long, before it is told.
    static constexpr int kRetryMilliseconds = 250;
    static constexpr int kRetryForMilliseconds = 3000;
    // On a file system whose metadata may be stale, the content is read this often whatever the metadata says.
    static constexpr int kStaleContentReadMilliseconds = 2000;
    // Where no change notification comes, the folder is looked through for conflict copies this often.
    static constexpr int kFolderScanMilliseconds = 3000;

    // Tells `events` on the port's event loop; `clock` is the steady clock unless a test gives its own.
    CListWatch(Platform::IWindowSystem& port, IListFileEvents& events, Clock clock = {});
    ~CListWatch() override;
    CListWatch(const CListWatch&) = delete;
    CListWatch& operator=(const CListWatch&) = delete;

    void WatchListFile(const std::string& path, uint64_t hash) override;
    void StopWatching() override;

    // How many times the list file's content was read since it was constructed.
    uint64_t ContentReads() const { return m_contentReads; }
    // Whether the folder's change notification serves the file watched now.
    bool HasNotification() const { return m_notified; }

    // One poll, as the poll timer runs it: the file's metadata looked at, the content read where it is due.
    void Poll();

private:
    enum class Failure { Missing, Unreadable };

    struct PendingCopy {
        int64_t due = 0;
        Vorn::FileStamp stamp;
    };

    void OnFolderChanged(const std::string& name) override;

    int64_t Now() const;
    void WatchFolder();
    void NoteChange();
    void NoteCopy(const std::string& name);
    void ScanFolder();
    void OnWorkDue();
    // Reads, hashes and parses the file; false when what it told ended the watch or changed its target.
    bool ReadListFile();
    bool Fail(Failure failure);
    bool ReportCopies();
    void Reschedule();
    void Clear();

    Platform::IWindowSystem& m_port;
    IListFileEvents& m_events;
    Clock m_clock;
    std::unique_ptr<Platform::IFolderWatch> m_folderWatch;
    std::unique_ptr<Platform::ITimer> m_pollTimer;
    std::unique_ptr<Platform::ITimer> m_workTimer;

    std::string m_path;
    std::string m_folder;   // with its separator at the end; empty for the current folder
    std::string m_fileName; // the list file's name in its folder
    uint64_t m_knownHash = 0;
    // Counts each new target and each stop, so that a handler that an event ended returns at once.
    uint64_t m_generation = 0;
    bool m_watching = false;
    bool m_notified = false;
    bool m_staleMetadata = false;
    Vorn::FileStamp m_stamp;

    std::optional<int64_t> m_changeDue;
    int64_t m_changeSince = 0;
    std::optional<int64_t> m_failingSince;
    bool m_toldGone = false;
    bool m_toldUnreadable = false;
    int64_t m_lastContentRead = 0;
    int64_t m_lastFolderScan = 0;

    std::map<std::string, PendingCopy> m_copies;
    std::set<std::string> m_reportedCopies;
    uint64_t m_contentReads = 0;
};

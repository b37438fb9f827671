// SPDX-License-Identifier: MIT
// What a file's metadata says about whether its content may have changed, read without opening the file for its
// content: a look that costs one system call, for watching a file that others write.
#pragma once

#include <cstdint>
#include <string>

namespace Vorn {

// A file's size, modification time and identity (device and inode; volume and file index on Windows). Two stamps
// of one name are equal when nothing that these fields show changed; a file replaced by a rename has another
// identity even with the same size and time.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t device = 0;
    uint64_t fileId = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path`, links followed; `exists` is false when nothing (or nothing readable) is there.
FileStamp StampOfFile(const std::string& path);

// True when the file system that holds `folder` may serve stale metadata or changes without telling this machine:
// network and user-space file systems (NFS, SMB/CIFS, FUSE, 9p and the like; a remote drive on Windows).
bool MayServeStaleMetadata(const std::string& folder);

} // namespace Vorn

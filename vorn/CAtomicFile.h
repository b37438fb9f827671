// SPDX-License-Identifier: MIT
// Replaces a file's contents all at once: the new bytes go to a temporary file beside it, which is flushed to
// disk and renamed over the old one. A crash, a kill or a full disk at any moment leaves the old file or the new
// one, never a mixture or an empty file. The temporary file of a process killed in the middle stays behind until
// the next replacement in that folder removes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Vorn {

class CAtomicFile {
public:
    CAtomicFile() = default;
    // Removes the temporary file of a replacement that was not committed.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // What is replaced when the path names a symbolic link, and with what permissions.
    enum class Target {
        // A file the user picked: a symbolic link is followed, its target is replaced and the link stays; the
        // replaced file's permissions are kept.
        UserFile,
        // A file of the program's own: the name itself is replaced, a symbolic link or anything else at it
        // included, by a file readable and writable by the user alone.
        OwnFile,
    };

    // Prepares to replace `path`: false, with the system's error in Error(), when it could not be written as it
    // stands (its folder is missing or closed to us, it is a folder, or a file we may not write).
    [[nodiscard]] bool Open(const std::string& path, Target kind = Target::UserFile);
    // Writes `part` ahead of what Commit writes, so that a file made of parts needs no copy of them all in one.
    // False, with the system's error in Error() and the replacement abandoned, when it could not be written.
    [[nodiscard]] bool Write(std::string_view part);
    // Writes `contents`, flushes it to disk and puts it in place, with the permissions that Open's target asks
    // for. False, with the old file untouched, when any step fails.
    [[nodiscard]] bool Commit(std::string_view contents);
    // A last look before the new file goes in place, given the contents written: false keeps the old file.
    using ReplaceCheck = std::function<bool(std::string_view contents)>;
    // As Commit, with `beforeReplace` run once the temporary file is written, flushed and closed, immediately
    // before the rename. When it gives false the temporary file is removed, the old file stays and Declined() is
    // true (Error() is 0).
    [[nodiscard]] bool Commit(std::string_view contents, const ReplaceCheck& beforeReplace);

    // Whether Commit waits for the contents to reach the disk (the default). A file the program can do without,
    // as a cache, is not waited on: a crash may then leave the old file, the new one, or (rarely) an empty one.
    void SetFlush(bool flush) { m_flush = flush; }

    // errno's value on POSIX systems, GetLastError's on Windows.
    int Error() const { return m_error; }
    // The system's text for Error(); empty when there is no error.
    std::string ErrorText() const;
    // The size of the file that Open found in place; 0 for a new file.
    size_t ReplacedSize() const { return m_replacedSize; }
    // True when the last Commit's check refused the replacement.
    bool Declined() const { return m_declined; }

private:
    void Discard();

    std::string m_target;
    std::string m_temporary;
#ifdef _WIN32
    void* m_file = nullptr; // the temporary file's handle while it is open
    bool m_replaceByName = false;
#else
    int m_file = -1;
#endif
    int m_error = 0;
    size_t m_replacedSize = 0;
    bool m_declined = false;
    bool m_flush = true;
};

} // namespace Vorn

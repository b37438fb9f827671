// SPDX-License-Identifier: MIT
#include "vorn/FileStat.h"

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/vfs.h>
#endif

namespace Vorn {

#ifdef _WIN32

FileStamp StampOfFile(const std::string& path)
{
    FileStamp stamp;
    // Attributes only: no right to the content is asked for, and every sharing mode is left to others so that a
    // writer holding the file is not disturbed.
    const HANDLE file = CreateFileW(_private::Utf8ToUtf16(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return stamp;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileInformationByHandle(file, &information) && !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.exists = true;
        stamp.size = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
        const uint64_t ticks =
            (uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) | information.ftLastWriteTime.dwLowDateTime;
        stamp.modifiedNanoseconds = static_cast<int64_t>(ticks * 100);
        stamp.device = information.dwVolumeSerialNumber;
        stamp.fileId = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    }
    CloseHandle(file);
    return stamp;
}

bool MayServeStaleMetadata(const std::string& folder)
{
    // The drive's root: "C:\" of "C:\Users\...", the share's "\\server\share\" of a UNC path.
    std::wstring wide = _private::Utf8ToUtf16(folder);
    if (wide.size() >= 2 && (wide[0] == L'\\' || wide[0] == L'/') && (wide[1] == L'\\' || wide[1] == L'/'))
        return true;
    if (wide.size() < 2 || wide[1] != L':')
        return false;
    const std::wstring root = wide.substr(0, 2) + L"\\";
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

#else

FileStamp StampOfFile(const std::string& path)
{
    FileStamp stamp;
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(status.st_size);
    stamp.modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.fileId = static_cast<uint64_t>(status.st_ino);
    return stamp;
}

bool MayServeStaleMetadata(const std::string& folder)
{
    // The magic numbers of statfs(2) for the file systems whose metadata may lag behind other hosts' writes.
    constexpr unsigned long kNfs = 0x6969;
    constexpr unsigned long kSmb = 0x517B;
    constexpr unsigned long kCifs = 0xFF534D42;
    constexpr unsigned long kSmb2 = 0xFE534D42;
    constexpr unsigned long kFuse = 0x65735546;
    constexpr unsigned long kV9fs = 0x01021997;
    constexpr unsigned long kCoda = 0x73757245;
    constexpr unsigned long kAfs = 0x5346414F;
    constexpr unsigned long kCeph = 0x00C36400;
    struct statfs system = {};
    if (statfs(folder.empty() ? "." : folder.c_str(), &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type) & 0xFFFFFFFFul) {
    case kNfs:
    case kSmb:
    case kCifs:
    case kSmb2:
    case kFuse:
    case kV9fs:
    case kCoda:
    case kAfs:
    case kCeph:
        return true;
    default:
        return false;
    }
}

#endif

} // namespace Vorn

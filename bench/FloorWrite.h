// SPDX-License-Identifier: MIT
// The floor of a list file's save, for the benchmarks that measure saves against it: the bytes written once beside
// the file, flushed once and renamed over it; and a file's bytes read back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace Bench {

inline std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool WriteInPlace(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".floor";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool flushed = written && ::fsync(file) == 0;
    return ::close(file) == 0 && flushed && ::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace Bench

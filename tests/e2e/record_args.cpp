// SPDX-License-Identifier: MIT
// A program for Quillrun to start: writes its working folder, its arguments and whether it inherited any
// file descriptor beyond 0-2 into the file named by RECORD_ARGS_OUT, atomically.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* out = std::getenv("RECORD_ARGS_OUT");
    if (!out)
        return 2;
    int inherited = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        if (fd > 2)
            ++inherited; // the iterator's own descriptor counts once
    }
    const std::string temporary = std::string(out) + ".tmp";
    {
        std::ofstream file(temporary);
        file << "cwd=" << std::filesystem::current_path().string() << "\n";
        file << "extra-fds=" << inherited - 1 << "\n";
        for (int i = 1; i < argc; ++i)
            file << "arg=[" << argv[i] << "]\n";
    }
    return std::rename(temporary.c_str(), out) == 0 ? 0 : 1;
}

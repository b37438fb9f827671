// SPDX-License-Identifier: MIT
// Shared by the log tests: a settable clock, a fresh working folder, and reading files back.
#pragma once

#include "vorn/log/LocalTime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace LogTest {

inline Vorn::LocalTime g_now;

inline Vorn::LocalTime At(int hour, int minute, int second, int milliseconds, int day = 31)
{
    Vorn::LocalTime time;
    time.year = 2024;
    time.month = 1;
    time.day = static_cast<uint16_t>(day);
    time.hour = static_cast<uint16_t>(hour);
    time.minute = static_cast<uint16_t>(minute);
    time.second = static_cast<uint16_t>(second);
    time.milliseconds = static_cast<uint16_t>(milliseconds);
    return time;
}

// Runs each test in a new empty folder that is the current directory, with the clock under the test's hand.
class LogFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root =
            std::filesystem::path(testing::TempDir()) / ("quillrun-log-" + std::to_string(::getpid()) + "-" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        Vorn::SetClockForTesting([] { return g_now; });
    }
    void TearDown() override
    {
        Vorn::SetClockForTesting(nullptr);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_root);
    }

    static std::vector<std::string> Lines(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::string Contents(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names of the files in a folder, sorted.
    static std::vector<std::string> Files(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

} // namespace LogTest

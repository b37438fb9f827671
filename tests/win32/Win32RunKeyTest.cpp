// SPDX-License-Identifier: MIT
// The start at sign-in through the Run key: the program's value written and removed, another command line under that
// name left alone.
#include "platform/win32/Win32RunKey.h"

#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::AutostartResult;
using Platform::AutostartState;
using Platform::Win32RunKey;

// A key of the tests' own, so that the user's own Run key is never touched.
constexpr const char* kKey = "Software\\QuillrunTests\\Run";
constexpr const wchar_t* kWideKey = L"Software\\QuillrunTests\\Run";
constexpr const char* kCommandLine = "\"C:\\Program Files\\Quillrun\\Quillrun.exe\" --desktop --hidden";

std::wstring Value()
{
    wchar_t text[512] = {};
    DWORD bytes = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, kWideKey, L"Quillrun", RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

class Win32RunKeyTest : public testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillrunTests"); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillrunTests"); }

    Win32RunKey m_runKey{kKey, "Quillrun", kCommandLine};
};

TEST_F(Win32RunKeyTest, OnWritesTheValueAndOffRemovesIt)
{
    EXPECT_EQ(m_runKey.State(), AutostartState::Off);
    ASSERT_TRUE(m_runKey.Set(true));
    EXPECT_EQ(m_runKey.State(), AutostartState::On);
    EXPECT_EQ(Value(), L"\"C:\\Program Files\\Quillrun\\Quillrun.exe\" --desktop --hidden");
    ASSERT_TRUE(m_runKey.Set(true));
    ASSERT_TRUE(m_runKey.Set(false));
    EXPECT_EQ(m_runKey.State(), AutostartState::Off);
    EXPECT_EQ(Value(), L"<none>");
    ASSERT_TRUE(m_runKey.Set(false));
}

TEST_F(Win32RunKeyTest, AnotherCommandLineUnderTheNameIsNotOursAndLeftAlone)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kWideKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring theirs = L"\"D:\\Other\\Quillrun.exe\"";
    RegSetValueExW(key, L"Quillrun", 0, REG_SZ, reinterpret_cast<const BYTE*>(theirs.c_str()),
                   static_cast<DWORD>((theirs.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_EQ(m_runKey.State(), AutostartState::NotOurs);
    for (const bool on : {true, false}) {
        const AutostartResult result = m_runKey.Set(on);
        EXPECT_EQ(result.problem, AutostartResult::Problem::NotOurs);
        EXPECT_EQ(result.place, std::string("HKEY_CURRENT_USER\\") + kKey + "\\Quillrun");
        EXPECT_EQ(Value(), theirs);
    }
}

} // namespace

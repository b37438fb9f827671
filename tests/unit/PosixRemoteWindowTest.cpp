// SPDX-License-Identifier: MIT
#include "platform/posix/PosixRemoteWindow.h"

#include <gtest/gtest.h>

#include <string>

using Platform::PosixRemoteWindow;

namespace {

struct TokenCase {
    const char* name;
    std::string token;
    bool accepted;
};

class ActivationTokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(ActivationTokenTest, OnlyBoundedPrintableTokensAreCarried)
{
    const TokenCase& row = GetParam();
    EXPECT_EQ(PosixRemoteWindow::IsActivationToken(row.token), row.accepted);
    // What a start would send: its token, or the plain foreground request.
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken(row.token.c_str(), nullptr), row.accepted ? row.token : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationTokenTest,
    testing::Values(TokenCase{"XdgToken", "1f0e3c1a8d2b4c6e9a7b5d3f1e0c2a4b", true},
                    TokenCase{"StartupId", "kwin;host;1234;0_TIME5678", true},
                    TokenCase{"Longest", std::string(PosixRemoteWindow::kMaxActivationToken, 'a'), true},
                    TokenCase{"TooLong", std::string(PosixRemoteWindow::kMaxActivationToken + 1, 'a'), false},
                    TokenCase{"Empty", "", false}, TokenCase{"Space", "a b", false},
                    TokenCase{"LineEnd", "a\nforeground", false}, TokenCase{"Control", "a\tb", false},
                    TokenCase{"Delete", "a\x7f", false}, TokenCase{"NotAscii", "\xed\x95\x9c", false}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(ActivationToken, TheWaylandTokenComesFirstAndAnUnusableOneIsPassedOver)
{
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken("wayland", "x11_TIME1"), "wayland");
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken(nullptr, "x11_TIME1"), "x11_TIME1");
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken("bad token", "x11_TIME1"), "x11_TIME1");
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken(nullptr, nullptr), "");
    EXPECT_EQ(PosixRemoteWindow::ActivateRequest("abc"), "activate abc");
}

} // namespace

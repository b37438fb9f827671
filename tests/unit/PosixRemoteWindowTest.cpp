// SPDX-License-Identifier: MIT
#include "platform/posix/PosixRemoteWindow.h"

#include <gtest/gtest.h>

#include <string>

using Platform::PosixRemoteWindow;

namespace {

// Checks the one-line requests a later start sends to the running copy: "activate" with a token,
// "find" with a text, and "find-activate" with both. The token tests cover which tokens are
// accepted and which of two candidates is sent. The find tests parse a line and, where it is
// accepted, build it again from the parts, so parser and builder must agree byte for byte.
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

// Accepted tokens are printable ASCII without spaces, up to the length bound. A space would end
// the token early in a "find-activate" line, and a line break would start another request, as
// "a\nforeground" shows. The two length rows stand on either side of the bound.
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
    // The space makes the first token unusable, so the choice falls to the second as if the first
    // were null.
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken("bad token", "x11_TIME1"), "x11_TIME1");
    EXPECT_EQ(PosixRemoteWindow::StartActivationToken(nullptr, nullptr), "");
    EXPECT_EQ(PosixRemoteWindow::ActivateRequest("abc"), "activate abc");
}

struct FindCase {
    const char* name;
    std::string line;
    bool accepted;
    // Empty for a plain "find" line, and FindRequest given an empty token must write that form
    // again.
    std::string token;
    std::string text;
};

class FindRequestTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindRequestTest, OnlyWellFormedTextsReachTheQuickWindow)
{
    const FindCase& row = GetParam();
    const auto find = PosixRemoteWindow::ParseFindRequest(row.line);
    // Must be an assertion that ends the test: after a mismatch the parts below could be read from
    // an empty result.
    ASSERT_EQ(find.has_value(), row.accepted);
    if (!find)
        return;
    EXPECT_EQ(find->token, row.token);
    EXPECT_EQ(find->text, row.text);
    // What a later start sends for it reads back the same.
    EXPECT_EQ(PosixRemoteWindow::FindRequest(row.token, row.text), row.line);
}

// Just one space after the command word is a separator and the rest is text: "find  a b " gives "
// a b ". In "find-activate kwin;1_TIME5 크롬 rec" the token ends at the next space and the text
// keeps its own. So "find " is a request with an empty text, while "find" and "find-activate tok"
// lack the separator and are refused. The bytes ED A0 80 would encode a surrogate, which UTF-8
// forbids.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindRequestTest,
    testing::Values(FindCase{"Text", "find rec", true, "", "rec"}, FindCase{"Empty", "find ", true, "", ""},
                    FindCase{"Spaces", "find  a b ", true, "", " a b "},
                    FindCase{"Korean", "find 크롬", true, "", "크롬"},
                    FindCase{"WithToken", "find-activate kwin;1_TIME5 크롬 rec", true, "kwin;1_TIME5", "크롬 rec"},
                    FindCase{"TokenAndEmptyText", "find-activate tok ", true, "tok", ""},
                    FindCase{"Longest", "find " + std::string(Platform::kMaxFindText, 'a'), true, "",
                             std::string(Platform::kMaxFindText, 'a')},
                    FindCase{"TooLong", "find " + std::string(Platform::kMaxFindText + 1, 'a'), false, "", ""},
                    FindCase{"NoSpace", "find", false, "", ""}, FindCase{"Other", "finder x", false, "", ""},
                    FindCase{"NotUtf8", "find \xff\xfe", false, "", ""},
                    FindCase{"LoneSurrogate", "find \xed\xa0\x80", false, "", ""},
                    FindCase{"Control", "find a\tb", false, "", ""}, FindCase{"Return", "find a\r", false, "", ""},
                    FindCase{"TokenWithoutText", "find-activate tok", false, "", ""},
                    FindCase{"BadToken", "find-activate \x01 x", false, "", ""},
                    FindCase{"LongToken", "find-activate " + std::string(201, 't') + " x", false, "", ""}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

} // namespace

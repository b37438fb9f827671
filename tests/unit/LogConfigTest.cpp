// SPDX-License-Identifier: MIT
#include "vorn/log/LogConfig.h"
#include "tests/unit/LogTestSupport.h"

#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include "tests/unit/HangGuard.h"

#include <sys/stat.h>
#endif

namespace {

// Checks which folder ReadLogConfig gives for a log configuration on disk. Each case of the table
// writes its bytes to kLogConfigPath, or writes nothing, and compares the result with the expected
// folder, which is kDefaultLogFolder wherever the file is rejected. LogFolderTest makes a fresh
// folder the current directory for each test, so the relative "CFG" never meets a file from
// another one. Two further tests depend on the platform: a FIFO in place of the file, and Korean
// folders in several encodings on Windows.
struct ConfigCase {
    const char* name;
    std::optional<std::string> file; // none: no configuration file
    std::string folder;
};

std::string Repeated(const std::string& text, size_t times)
{
    std::string repeated;
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// LogConfig is left open so that a case can append more content. The folder "/var/x" is already
// given here, so a case that still expects the default shows that the whole file was rejected, not
// that its path was missing.
const std::string kValid = "<LogConfig><Log Path=\"/var/x\"/>";

// A valid configuration followed by sixty thousand nested elements that markup holding as many end tags hides
// from a careless count: the parser would recurse once for each.
std::string Deep(const std::string& opening, const std::string& closing)
{
    // A count that took the hidden "</" for end tags would arrive at about 200 open elements,
    // 60200 less 60000, while the parser would meet all 60200.
    return kValid + opening + Repeated("</", 60000) + closing + Repeated("<a>", 60200);
}

// LogFolderTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class LogConfigTest : public LogTest::LogFolderTest, public testing::WithParamInterface<ConfigCase> {};

TEST_P(LogConfigTest, ReadsTheFolderOrFallsBack)
{
    if (GetParam().file) {
        std::filesystem::create_directory("CFG");
        // Binary mode keeps "\r\n" and NUL as the case wrote them. The temporary stream closes at
        // the end of the statement, so the file is complete before it is read.
        std::ofstream(Vorn::kLogConfigPath, std::ios::binary) << *GetParam().file;
    }
    EXPECT_EQ(Vorn::ReadLogConfig(), GetParam().folder);
}

// The size cases sit on either side of the limit: kValid has 31 characters, "</LogConfig><!--" 16
// and "-->" 3, together 50. With kMaxLogConfigSize - 50 dashes the file is exactly as large as
// allowed, with one dash more it is rejected.
INSTANTIATE_TEST_SUITE_P(
    Files, LogConfigTest,
    testing::Values(
        ConfigCase{"Missing", std::nullopt, Vorn::kDefaultLogFolder}, ConfigCase{"Empty", "", Vorn::kDefaultLogFolder},
        ConfigCase{"NotXml", "this is not xml", Vorn::kDefaultLogFolder},
        ConfigCase{"Truncated", "<LogConfig><Log Path=\"/var/x\"", Vorn::kDefaultLogFolder},
        ConfigCase{"NoLogConfig", "<Other><Log Path=\"/var/x\"/></Other>", Vorn::kDefaultLogFolder},
        ConfigCase{"NoLog", "<LogConfig><Logs Path=\"/var/x\"/></LogConfig>", Vorn::kDefaultLogFolder},
        ConfigCase{"NoPath", "<LogConfig><Log/></LogConfig>", Vorn::kDefaultLogFolder},
        ConfigCase{"EmptyPath", "<LogConfig><Log Path=\"\"/></LogConfig>", Vorn::kDefaultLogFolder},
        ConfigCase{"CaseMatters", "<logconfig><log path=\"/var/x\"/></logconfig>", Vorn::kDefaultLogFolder},
        ConfigCase{"Absolute", "<?xml version=\"1.0\"?><LogConfig><Log Path=\"/var/log/quill\"/></LogConfig>",
                   "/var/log/quill"},
        ConfigCase{"RelativeKeptAsWritten", "<LogConfig><Log Path='logs/'/></LogConfig>", "logs/"},
        ConfigCase{"FirstLogCounts", "<LogConfig><Log/><Log Path=\"second\"/></LogConfig>", Vorn::kDefaultLogFolder},
        ConfigCase{"LineEndsAsTheParserReadsThem", "<LogConfig>\r\n<Log Path=\"a\r\nb\rc\"/></LogConfig>", "a\nb\nc"},
        ConfigCase{"EndsAtNul", kValid + "</LogConfig>" + std::string(1, '\0') + "<<<", "/var/x"},
        ConfigCase{"LargestFile", kValid + "</LogConfig><!--" + std::string(Vorn::kMaxLogConfigSize - 50, '-') + "-->",
                   "/var/x"},
        ConfigCase{"TooLarge", kValid + "</LogConfig><!--" + std::string(Vorn::kMaxLogConfigSize - 49, '-') + "-->",
                   Vorn::kDefaultLogFolder},
        ConfigCase{"TooManyNodes", kValid + Repeated("<!---->", Vorn::kLogConfigXmlLimits.nodes) + "</LogConfig>",
                   Vorn::kDefaultLogFolder},
        ConfigCase{"DeepBehindCdata", Deep("<![CDATA[", "]]>"), Vorn::kDefaultLogFolder},
        ConfigCase{"DeepBehindComment", Deep("<!--", "-->"), Vorn::kDefaultLogFolder},
        ConfigCase{"DeepBehindProcessingInstruction", Deep("<?pi ", "?>"), Vorn::kDefaultLogFolder},
        ConfigCase{"DeepBehindDoctype", Deep("<!DOCTYPE LogConfig [", "]>"), Vorn::kDefaultLogFolder}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
using LogConfigFileTest = LogTest::LogFolderTest;

// The configuration is read by the first log call, which may come while the program starts.
TEST_F(LogConfigFileTest, AFifoIsNotWaitedOn)
{
    std::filesystem::create_directory("CFG");
    ASSERT_EQ(::mkfifo(Vorn::kLogConfigPath, 0666), 0);
    // Opening a FIFO for reading normally blocks until a writer opens it, and none does here, so
    // the guard has to stand before the call.
    TestSupport::HangGuard guard("a log configuration that is a FIFO");
    EXPECT_EQ(Vorn::ReadLogConfig(), Vorn::kDefaultLogFolder);
}
#endif

#ifdef _WIN32
using LogConfigCodePageTest = LogTest::LogFolderTest;

// The Windows program's configuration holds the folder in the code page it declares, or in the ANSI code page when
// it declares none; the folder comes out as the program's UTF-8.
TEST_F(LogConfigCodePageTest, KoreanFolderIsReadInTheFilesCodePage)
{
    // The case without an XML declaration is read in the ANSI code page, so its bytes mean the
    // expected folder only under 949.
    if (GetACP() != 949)
        GTEST_SKIP() << "needs the ANSI code page 949";
    std::filesystem::create_directory("CFG");
    const std::string cp949Folder = "C:\\\xC7\xD1\xB1\xDB\\";
    const std::string body = "<LogConfig><Log Path=\"" + cp949Folder + "\"/></LogConfig>";
    // The last case declares its encoding but holds bytes that are invalid in it: the default
    // folder is expected, not a path with replaced characters.
    const struct {
        std::string file;
        std::string folder;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"euc-kr\"?>" + body, "C:\\한글\\"},
        {body, "C:\\한글\\"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><LogConfig><Log Path=\"C:\\한글\\\"/></LogConfig>", "C:\\한글\\"},
        {"<?xml version=\"1.0\" encoding=\"euc-kr\"?><LogConfig><Log Path=\"C:\\\xFF\xFF\"/></LogConfig>",
         Vorn::kDefaultLogFolder},
    };
    for (const auto& c : cases) {
        std::ofstream(Vorn::kLogConfigPath, std::ios::binary | std::ios::trunc) << c.file;
        EXPECT_EQ(Vorn::ReadLogConfig(), c.folder) << c.file;
    }
}
#endif

} // namespace

// SPDX-License-Identifier: MIT
#include "vorn/log/LogConfig.h"
#include "tests/unit/LogTestSupport.h"

#include <optional>

#ifndef _WIN32
#include "tests/unit/HangGuard.h"

#include <sys/stat.h>
#endif

namespace {

struct ConfigCase {
    const char* name;
    std::optional<std::string> file; // none: no configuration file
    std::string folder;
};

class LogConfigTest : public LogTest::LogFolderTest, public testing::WithParamInterface<ConfigCase> {};

TEST_P(LogConfigTest, ReadsTheFolderOrFallsBack)
{
    if (GetParam().file) {
        std::filesystem::create_directory("CFG");
        std::ofstream(Vorn::kLogConfigPath) << *GetParam().file;
    }
    EXPECT_EQ(Vorn::ReadLogConfig(), GetParam().folder);
}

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
        ConfigCase{"FirstLogCounts", "<LogConfig><Log/><Log Path=\"second\"/></LogConfig>", Vorn::kDefaultLogFolder}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
using LogConfigFileTest = LogTest::LogFolderTest;

// The configuration is read by the first log call, which may come while the program starts.
TEST_F(LogConfigFileTest, AFifoIsNotWaitedOn)
{
    std::filesystem::create_directory("CFG");
    ASSERT_EQ(::mkfifo(Vorn::kLogConfigPath, 0666), 0);
    TestSupport::HangGuard guard("a log configuration that is a FIFO");
    EXPECT_EQ(Vorn::ReadLogConfig(), Vorn::kDefaultLogFolder);
}
#endif

} // namespace

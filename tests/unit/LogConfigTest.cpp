// SPDX-License-Identifier: MIT
#include "tests/unit/LogTestSupport.h"
#include "vorn/log/LogConfig.h"

#include <optional>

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
        std::ofstream("CFG/LogConfig.xml") << *GetParam().file;
    }
    EXPECT_EQ(Vorn::ReadLogConfig(), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LogConfigTest,
    testing::Values(
        ConfigCase{"Missing", std::nullopt, "./Log/"}, ConfigCase{"Empty", "", "./Log/"},
        ConfigCase{"NotXml", "this is not xml", "./Log/"},
        ConfigCase{"Truncated", "<LogConfig><Log Path=\"/var/x\"", "./Log/"},
        ConfigCase{"NoLogConfig", "<Other><Log Path=\"/var/x\"/></Other>", "./Log/"},
        ConfigCase{"NoLog", "<LogConfig><Logs Path=\"/var/x\"/></LogConfig>", "./Log/"},
        ConfigCase{"NoPath", "<LogConfig><Log/></LogConfig>", "./Log/"},
        ConfigCase{"EmptyPath", "<LogConfig><Log Path=\"\"/></LogConfig>", "./Log/"},
        ConfigCase{"CaseMatters", "<logconfig><log path=\"/var/x\"/></logconfig>", "./Log/"},
        ConfigCase{"Absolute", "<?xml version=\"1.0\"?><LogConfig><Log Path=\"/var/log/quill\"/></LogConfig>",
                   "/var/log/quill"},
        ConfigCase{"RelativeKeptAsWritten", "<LogConfig><Log Path='logs/'/></LogConfig>", "logs/"},
        ConfigCase{"FirstLogCounts", "<LogConfig><Log/><Log Path=\"second\"/></LogConfig>", "./Log/"}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

} // namespace

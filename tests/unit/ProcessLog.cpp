// SPDX-License-Identifier: MIT
// The test program's own log, started before the first test in the folder the tests run from: what the code under
// test logs goes there, never into a test's own folder, where the test may count files or remove the folder while
// the log's worker still writes.
#include "vorn/log/CLogLevelTable.h"

#include <gtest/gtest.h>

namespace {

class ProcessLog : public testing::Environment {
public:
    void SetUp() override
    {
        // A death test's child runs one test and ends by its fault: a writer's thread there only gets in the way of
        // the sanitizers' own fault handling.
        if (GTEST_FLAG_GET(internal_run_death_test).empty())
            (void)Vorn::CLogLevelTable::Instance();
    }
};

testing::Environment* const kProcessLog = testing::AddGlobalTestEnvironment(new ProcessLog);

} // namespace

// SPDX-License-Identifier: MIT
#include "vorn/Path.h"

#include <gtest/gtest.h>

namespace {

TEST(Path, BaseNameCutsTheLastExtension)
{
    EXPECT_EQ(Vorn::BaseNameOf("Quillrun.exe"), "Quillrun");
    EXPECT_EQ(Vorn::BaseNameOf("Quillrun.beta.exe"), "Quillrun.beta");
    EXPECT_EQ(Vorn::BaseNameOf("Quillrun"), "Quillrun");
    EXPECT_EQ(Vorn::BaseNameOf("dir.d/Quillrun"), "dir");
}

TEST(Path, ExecutableNamesAreThoseOfThisTestProgram)
{
    EXPECT_EQ(Vorn::GetExecutableFileName(), "quillrun_unit_tests");
    EXPECT_EQ(Vorn::GetExecutableBaseName(), "quillrun_unit_tests");
}

} // namespace

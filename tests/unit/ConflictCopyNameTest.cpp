// SPDX-License-Identifier: MIT
#include "app/ConflictCopyName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NameRow {
    std::string what;
    std::string fileName;
    std::string candidate;
    bool isCopy;
};

const std::vector<NameRow> kNames = {
    {"SyncthingCopy", "List.xml", "List.sync-conflict-20240102-030405-ABCDEF7.xml", true},
    {"SyncthingExtensionOtherCase", "List.xml", "List.sync-conflict-20240102-030405-ABCDEF7.XML", true},
    {"SyncthingNameWithDots", "my.list.xml", "my.list.sync-conflict-20240102-030405-Z2.xml", true},
    {"SyncthingShortDate", "List.xml", "List.sync-conflict-2024012-030405-ABCDEF7.xml", false},
    {"SyncthingNoId", "List.xml", "List.sync-conflict-20240102-030405-.xml", false},
    {"SyncthingLowerCaseId", "List.xml", "List.sync-conflict-20240102-030405-abcdef7.xml", false},
    {"SyncthingOtherList", "Other.xml", "List.sync-conflict-20240102-030405-ABCDEF7.xml", false},
    {"SyncthingOtherExtension", "List.xml", "List.sync-conflict-20240102-030405-ABCDEF7.txt", false},
    {"SyncthingExtensionKept", "List.xml", "List.xml.sync-conflict-20240102-030405-ABCDEF7", false},
    {"DropboxUserCopy", "List.xml", "List (Jo's conflicted copy 2024-01-02).xml", true},
    {"DropboxMachineCopy", "List.xml", "List (DESKTOP-7 conflicted copy 2024-01-02).xml", true},
    {"DropboxNoOwner", "List.xml", "List ( conflicted copy 2024-01-02).xml", false},
    {"DropboxDateCut", "List.xml", "List (Jo's conflicted copy 2024-01).xml", false},
    {"DropboxNoParenthesis", "List.xml", "List (Jo's conflicted copy 2024-01-02.xml", false},
    {"DropboxExtensionOtherCase", "List.Xml", "List (Jo's conflicted copy 2024-01-02).xML", true},
    {"NextcloudCopy", "List.xml", "List (conflicted copy 2024-01-02 030405).xml", true},
    {"NextcloudNoTime", "List.xml", "List (conflicted copy 2024-01-02).xml", false},
    {"NextcloudShortTime", "List.xml", "List (conflicted copy 2024-01-02 0304).xml", false},
    {"NextcloudTrailingText", "List.xml", "List (conflicted copy 2024-01-02 030405) 2.xml", false},
    {"TheFileItself", "List.xml", "List.xml", false},
    {"PlainCopy", "List.xml", "List (copy).xml", false},
    {"LongerName", "List.xml", "Lists.sync-conflict-20240102-030405-ABCDEF7.xml", false},
    {"NoExtensionCopy", "List", "List.sync-conflict-20240102-030405-ABCDEF7", true},
    {"HiddenTemporary", "List.xml", ".List.xml.tmp", false},
    {"KoreanName", "목록.xml", "목록 (conflicted copy 2024-01-02 030405).xml", true},
};

class ConflictCopyNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(ConflictCopyNameTest, TellsCopiesFromNearMisses)
{
    const NameRow& row = GetParam();
    EXPECT_EQ(IsConflictCopyName(row.fileName, row.candidate), row.isCopy) << row.candidate;
}

INSTANTIATE_TEST_SUITE_P(Names, ConflictCopyNameTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameRow>& info) { return info.param.what; });

} // namespace

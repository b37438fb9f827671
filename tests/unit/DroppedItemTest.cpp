// SPDX-License-Identifier: MIT
#include "app/DroppedItem.h"
#include "tests/unit/NativePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TestSupport::Native;

struct ItemCase {
    const char* name;
    std::string item;
    bool url;
    std::string suggested;
};

class DroppedItemTest : public testing::TestWithParam<ItemCase> {};

TEST_P(DroppedItemTest, KindAndSuggestedName)
{
    EXPECT_EQ(IsUrl(GetParam().item), GetParam().url);
    EXPECT_EQ(SuggestedName(GetParam().item), GetParam().suggested);
}

INSTANTIATE_TEST_SUITE_P(
    Items, DroppedItemTest,
    testing::Values(ItemCase{"File", Native("/opt/tools/run.sh"), false, "run"},
                    ItemCase{"LastExtensionOnly", Native("/srv/backup.tar.gz"), false, "backup.tar"},
                    ItemCase{"NoExtension", Native("/usr/bin/gimp"), false, "gimp"},
                    ItemCase{"DotFileKeepsItsName", Native("/home/u/.bashrc"), false, ".bashrc"},
                    ItemCase{"DotInAFolderIsNoExtension", Native("/home/u.v/tool"), false, "tool"},
                    ItemCase{"Folder", Native("/srv/data"), false, "data"},
                    ItemCase{"FolderWithSeparator", Native("/srv/data/"), false, "data"},
                    ItemCase{"Korean", Native("/home/사용자/메모장.exe"), false, "메모장"},
                    ItemCase{"Root", Native("/"), false, ""},
                    ItemCase{"DriveLetterIsNoScheme", "C:" + Native("/Tools/app.exe"), false, "app"},
                    ItemCase{"Host", "https://example.org/a/b.html?q=1#top", true, "example.org"},
                    ItemCase{"HostWithoutPath", "http://example.org", true, "example.org"},
                    ItemCase{"UserAndPortDropped", "ftp://anna:secret@files.example.org:2121/pub", true,
                             "files.example.org"},
                    ItemCase{"Ipv6KeepsItsBrackets", "http://[::1]:8080/", true, "[::1]"},
                    ItemCase{"NoHost", "mailto:anna@example.org", true, "anna@example.org"},
                    ItemCase{"SchemeWithPlusDotDash", "svn+ssh://repo.example.org/trunk", true, "repo.example.org"}),
    [](const testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

} // namespace

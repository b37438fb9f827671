// SPDX-License-Identifier: MIT
// The names that sync clients give the conflict copies of a file they could not reconcile, beside the file.
#pragma once

#include <string_view>

// True when `candidate` is a conflict copy of the file named `fileName` (both names without their folder), as
// Syncthing ("NAME.sync-conflict-20240102-030405-ABCDEF7.xml"), Dropbox ("NAME (Jo's conflicted copy
// 2024-01-02).xml") and Nextcloud ("NAME (conflicted copy 2024-01-02 030405).xml") name them. NAME is `fileName`
// without its extension; the extension is the file's own, compared without regard to case.
bool IsConflictCopyName(std::string_view fileName, std::string_view candidate);

// SPDX-License-Identifier: MIT
// The program's resources: dialog templates, strings, icons and control ids.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/Types.h"

#include <string_view>

namespace Resources {

inline constexpr int kIdAboutBox = 100;
inline constexpr int kIdsAboutBox = 101;
inline constexpr int kIdMainDialog = 102;
inline constexpr int kIdMainIcon = 128;
inline constexpr int kIdFolderIcon = 132;

inline constexpr int kIdPath = 1000;
inline constexpr int kIdParameter = 1001;
inline constexpr int kIdFindFile = 1002;
inline constexpr int kIdFindFolder = 1003;
inline constexpr int kIdPathLabel = 1005;
inline constexpr int kIdParameterLabel = 1006;
inline constexpr int kIdRun = 1007;
inline constexpr int kIdSaveList = 1008;
inline constexpr int kIdLoadList = 1009;
inline constexpr int kIdShortcutList = 1010;
inline constexpr int kIdAdd = 1011;
inline constexpr int kIdName = 1012;
inline constexpr int kIdRemove = 1013;
inline constexpr int kIdNameLabel = 1014;
inline constexpr int kIdListLabel = 1017;
inline constexpr int kIdCurrentFile = 1018;
inline constexpr int kIdModify = 1022;

inline constexpr unsigned kIdmAboutBox = 0x0010;

// The templates and strings with their source texts, the message ids; the dialogs show them in the program's language
// (CDialog, Tr).
const Platform::DialogTemplate& MainDialog();
const Platform::DialogTemplate& AboutBox();
// The text of control `id` of `dialog`; empty when it has none.
std::string_view ControlText(const Platform::DialogTemplate& dialog, int id);
// A string resource; empty when there is none of that number.
std::string_view LoadString(int id);

} // namespace Resources

// SPDX-License-Identifier: MIT
// Turning the program's icons into Qt icons: its own resources, and the desktop's icon for a file.
#pragma once

#include "platform/Types.h"

#include <QIcon>
#include <QString>

namespace Platform {

// The side of a large icon in pixels, as drawn in a window.
inline constexpr int kStandardIconSize = 32;

// The picture of `icon`; a null icon when there is none.
QIcon ToQIcon(const Icon& icon);
// The icon the desktop's theme shows for the type of the file at `path`; null when the theme has none.
QIcon DesktopFileIcon(const QString& path);

} // namespace Platform

// SPDX-License-Identifier: MIT
// Taking the focus with the activation token that the desktop handed a later start of the program: desktops let a
// window take the focus only for a launch the user made, and the token proves it.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

class QWidget;

namespace Platform {

// Raises and activates `window`; a `token` (on Wayland an xdg-activation token, on X11 a startup id) goes with the
// request. Empty for none.
void ActivateWindow(QWidget& window, const QByteArray& token);

// The X server time in a startup id ("..._TIME<time>"), which the window manager weighs the activation by.
std::optional<std::uint32_t> StartupIdTime(const QByteArray& startupId);
// The startup-notification message that ends the launch feedback of `startupId`.
QByteArray StartupRemoveMessage(const QByteArray& startupId);

} // namespace Platform

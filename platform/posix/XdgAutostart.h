// SPDX-License-Identifier: MIT
// The start at sign-in of freedesktop.org desktops: a sibling of the program's desktop entry in the user's XDG
// autostart folder, whose Exec line starts this program hidden in the notification area, in the folder a start
// from the desktop works in. An entry at that name with another Exec line is the user's: it is never changed.
#pragma once

#include "platform/IAutostart.h"

#include <string>
#include <string_view>

namespace Platform::Posix {

class XdgAutostart : public IAutostart {
public:
    // The name of the entry in the folder: that of the program's desktop entry.
    static constexpr const char* kEntryName = "quillrun.desktop";

    // The entry `folder`/kEntryName starting `executable` with `arguments` (already in the Exec line's form), made
    // from the program's desktop entry `desktopEntry`.
    XdgAutostart(std::string folder, std::string_view desktopEntry, std::string_view executable,
                 std::string_view arguments);
    // The same in the user's autostart folder ($XDG_CONFIG_HOME/autostart) for this executable, from the desktop
    // entry the program is installed with.
    explicit XdgAutostart(std::string_view arguments);

    AutostartState State() const override;
    AutostartResult Set(bool on) override;

    const std::string& EntryPath() const { return m_entryPath; }
    // The Exec line's value of the program's own entry, as the file holds it.
    const std::string& ExecValue() const { return m_exec; }

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart; empty when there is no home folder.
    static std::string UserFolder();

private:
    AutostartResult CheckFolder() const;

    std::string m_folder;
    std::string m_entryPath;
    std::string m_exec;
    std::string m_text;
};

} // namespace Platform::Posix

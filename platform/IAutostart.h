// SPDX-License-Identifier: MIT
// Starting the program when the user signs in, through the system's own place for it: an entry in the XDG autostart
// folder on Linux desktops, the per-user Run key on Windows. Such a start keeps the window hidden in the notification
// area.
#pragma once

#include <string>

namespace Platform {

enum class AutostartState {
    Off,
    On,
    NotOurs, // an entry at the program's name that the user or another program made or changed: left alone
};

struct AutostartResult {
    enum class Problem {
        None,
        NotOurs,            // the entry there is not the program's own: nothing was changed
        FolderNotOwn,       // the folder belongs to another user, or is no folder
        FolderOpenToOthers, // other users may write in the folder
        CannotWrite,        // the folder or the entry could not be made, written or removed: `systemError` says why
    };
    Problem problem = Problem::None;
    std::string place;       // the folder or the entry concerned
    std::string systemError; // the system's text, for CannotWrite
    explicit operator bool() const { return problem == Problem::None; }
};

class IAutostart {
public:
    virtual ~IAutostart() = default;
    virtual AutostartState State() const = 0;
    // Turns the start at sign-in on or off. A failure changes nothing: no entry is ever left half written.
    virtual AutostartResult Set(bool on) = 0;
};

} // namespace Platform

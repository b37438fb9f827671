// SPDX-License-Identifier: MIT
// The system's notification of changes in one folder: which entry of it was written, created, renamed in or out,
// or deleted. Where the system gives none (a network share, a failure), the caller polls instead.
#pragma once

#include <string>

namespace Platform {

class IFolderWatchEvents {
public:
    virtual ~IFolderWatchEvents() = default;
    // The entry `name` of the folder (its file name, UTF-8) changed. Empty when any entry may have changed: the
    // system dropped notifications, or the folder itself was deleted or moved; the caller looks at the folder anew.
    virtual void OnFolderChanged(const std::string& name) = 0;
};

class IFolderWatch {
public:
    virtual ~IFolderWatch() = default;
    // Watches `folder` in place of any folder watched before; its changes go to the events on the program's own
    // thread. False when the system gives no change notification for it: then only a poll sees its changes.
    [[nodiscard]] virtual bool Watch(const std::string& folder) = 0;
    // Watches nothing; no event follows.
    virtual void Stop() = 0;
};

} // namespace Platform

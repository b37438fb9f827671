// SPDX-License-Identifier: MIT
// The folder watch of the Qt port: the kernel's notification read when Qt's event loop sees it waiting.
#pragma once

#include "platform/IFolderWatch.h"
#include "platform/posix/InotifyFolder.h"

#include <memory>

class QSocketNotifier;

namespace Platform {

class QtFolderWatch : public IFolderWatch {
public:
    explicit QtFolderWatch(IFolderWatchEvents& events);
    ~QtFolderWatch() override;

    bool Watch(const std::string& folder) override;
    void Stop() override;

private:
    IFolderWatchEvents& m_events;
    Posix::InotifyFolder m_folder;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Platform

// SPDX-License-Identifier: MIT
#include "platform/qt/QtFolderWatch.h"

#include <QSocketNotifier>

namespace Platform {

QtFolderWatch::QtFolderWatch(IFolderWatchEvents& events) : m_events(events)
{
    if (m_folder.Descriptor() < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_folder.Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        m_folder.ReadEvents([this](const std::string& name) { m_events.OnFolderChanged(name); });
    });
}

QtFolderWatch::~QtFolderWatch() = default;

bool QtFolderWatch::Watch(const std::string& folder)
{
    return m_folder.Watch(folder);
}

void QtFolderWatch::Stop()
{
    m_folder.Stop();
}

} // namespace Platform

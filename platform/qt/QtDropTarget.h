// SPDX-License-Identifier: MIT
// Files, folders and URLs dropped anywhere on a window, its line edits included (which would take them as text),
// handed on as UTF-8 items: local ones as paths, others as URLs.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace Platform {

class QtDropTarget : public QObject {
    Q_OBJECT

public:
    using Deliver = std::function<void(const std::vector<std::string>& items)>;

    // Becomes a child of `window` and watches it and its line edits. Drops are taken while the window accepts
    // drops, and delivered after the drop has ended.
    QtDropTarget(QWidget& window, Deliver deliver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    Deliver m_deliver;
};

} // namespace Platform

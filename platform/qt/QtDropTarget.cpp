// SPDX-License-Identifier: MIT
#include "platform/qt/QtDropTarget.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace Platform {

QtDropTarget::QtDropTarget(QWidget& window, Deliver deliver)
    : QObject(&window), m_window(window), m_deliver(std::move(deliver))
{
    window.installEventFilter(this);
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        edit->installEventFilter(this);
}

bool QtDropTarget::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // The enter and move events are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!m_window.acceptDrops() || !data || !data->hasUrls())
        return false;
    // A copy, never a move: the source must not delete what it dragged here.
    drop->setDropAction(drop->possibleActions() & Qt::CopyAction ? Qt::CopyAction : drop->proposedAction());
    drop->accept();
    if (type == QEvent::Drop) {
        std::vector<std::string> items;
        for (const QUrl& url : data->urls())
            items.push_back((url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString());
        // The drag's source waits until the drop returns; what the program does with it may ask the user first.
        QMetaObject::invokeMethod(
            this, [this, items] { m_deliver(items); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace Platform

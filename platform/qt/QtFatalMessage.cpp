// SPDX-License-Identifier: MIT
#include "platform/qt/QtFatalMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QSemaphore>
#include <QThread>

namespace Platform {

void ShowFatalMessage(const char* text)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return;
    // Shared with the box's call, which may outlive a give-up of this thread.
    static QSemaphore shown;
    static QSemaphore closed;
    const QString message = QString::fromUtf8(text);
    QMetaObject::invokeMethod(
        application,
        [message] {
            shown.release();
            QMessageBox::critical(nullptr, QString(), message);
            closed.release();
        },
        Qt::QueuedConnection);
    if (shown.tryAcquire(1, 5000))
        closed.acquire();
}

} // namespace Platform

// SPDX-License-Identifier: MIT
#include "platform/qt/QtIcons.h"

#include <QFile>
#include <QMimeDatabase>

// The icons are compiled into this static library; a reference keeps the linker from dropping them.
static void LoadIconResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace Platform {

QIcon ToQIcon(const Icon& icon)
{
    static const bool loaded = (LoadIconResources(), true);
    (void)loaded;

    switch (icon.kind) {
    case Icon::Kind::Resource: {
        const QString path = QStringLiteral(":/icons/%1.png").arg(icon.resourceId);
        return QFile::exists(path) ? QIcon(path) : QIcon();
    }
    case Icon::Kind::File:
        return DesktopFileIcon(QString::fromStdString(icon.file));
    case Icon::Kind::None:
        break;
    }
    return {};
}

QIcon DesktopFileIcon(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

} // namespace Platform

// SPDX-License-Identifier: MIT
#include "platform/qt/QtShell.h"

#include "platform/posix/Launcher.h"
#include "platform/qt/QtIcons.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Platform {

namespace {

// False when the desktop has no opener (no xdg-open nor any other it knows) or its opener could not be run; an
// opener that fails after it has started is not seen.
bool OpenWithDesktop(const std::string& target)
{
    const QString text = QString::fromStdString(target);
    const QFileInfo file(text);
    // An existing path is always a file, even one whose name reads like a URL.
    const QUrl url = file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl::fromUserInput(text);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace

OpenResult QtShell::Open(std::string_view path, std::string_view parameters, std::string_view folder)
{
    return Posix::OpenPath(path, parameters, folder, OpenWithDesktop);
}

Icon QtShell::ExtractIcon(std::string_view path)
{
    if (path.empty())
        return {};
    const QString file = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    const QFileInfo info(file);
    if (!info.exists() || info.isDir())
        return {};
    return DesktopFileIcon(file).isNull() ? Icon{} : Icon::FromFile(std::string(path));
}

} // namespace Platform

// SPDX-License-Identifier: MIT
#include "platform/qt/QtAccessKeys.h"

#include <QRegularExpression>

namespace Platform {

bool HasAccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return true;
        ++i;
    }
    return false;
}

QString WithoutAccessKeys(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            shown.append(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            shown.append(u'&');
            ++i;
        }
    }
    return shown;
}

QString EscapeAccessKeys(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

QString AccessibleText(const QString& text)
{
    static const QRegularExpression keyApart(QStringLiteral("\\s*\\(&[^&]\\)"));
    QString spoken = text;
    const QRegularExpressionMatch apart = keyApart.match(text);
    if (apart.hasMatch())
        spoken.remove(apart.capturedStart(), apart.capturedLength());
    return WithoutAccessKeys(spoken);
}

} // namespace Platform

// SPDX-License-Identifier: MIT
// A dialog's events as lines of text in the order they came; paints are counted apart and may draw.
#pragma once

#include "platform/IDialogEvents.h"

#include <QString>
#include <QStringList>

#include <functional>

class RecordingEvents : public Platform::IDialogEvents {
public:
    void OnCommand(int id, Platform::Notify code) override
    {
        static const char* const kNames[] = {"Clicked", "SelChange", "DblClk", "KillFocus"};
        calls << QStringLiteral("Command %1 %2").arg(id).arg(QLatin1String(kNames[static_cast<int>(code)]));
    }
    void OnSysCommand(unsigned command, std::intptr_t param) override
    {
        calls << QStringLiteral("SysCommand %1 %2").arg(command).arg(static_cast<qlonglong>(param));
    }
    void OnPaint() override
    {
        ++paints;
        if (onPaint)
            onPaint();
    }
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        calls << Message(message, wParam, lParam);
        if (onMessage)
            onMessage(message);
        return 0;
    }

    void OnDropFiles(const std::vector<std::string>& items) override
    {
        QStringList texts;
        for (const std::string& item : items)
            texts << QString::fromStdString(item);
        calls << QStringLiteral("DropFiles %1").arg(texts.join(QLatin1Char('|')));
    }

    static QString Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
    {
        return QStringLiteral("Message %1 %2 %3")
            .arg(message)
            .arg(static_cast<qulonglong>(wParam))
            .arg(static_cast<qlonglong>(lParam));
    }

    QStringList calls;
    int paints = 0;
    std::function<void()> onPaint;
    std::function<void(unsigned message)> onMessage;
};

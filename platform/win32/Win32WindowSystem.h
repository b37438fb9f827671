// SPDX-License-Identifier: MIT
// The window system on Windows: dialog windows from the program's dialog resources, their modal runs, popup menus,
// the message-box caption, the desktop-wide key, the quick window.
#pragma once

#include "platform/IWindowSystem.h"

#include <string>

namespace Platform {

class Win32WindowSystem : public IWindowSystem {
public:
    void SetApplicationTitle(std::string_view title) override;
    std::unique_ptr<IDialogWindow> CreateDialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                                      IDialogWindow* parent) override;
    int RunModal(IDialogWindow& window) override;
    std::unique_ptr<IPopupMenu> CreatePopupMenu() override;
    Size GetStandardIconSize() const override;
    std::unique_ptr<IGlobalHotkey> CreateGlobalHotkey() override;
    std::unique_ptr<IQuickWindow> CreateQuickWindow(std::string_view title, std::string_view resultsName,
                                                    IQuickWindowEvents& events) override;
    std::unique_ptr<IFolderWatch> CreateFolderWatch(IFolderWatchEvents& events) override;
    std::unique_ptr<ITimer> CreateTimer() override;
    std::unique_ptr<IAutostart> CreateAutostart() override;

    const std::wstring& ApplicationTitle() const { return m_title; }

private:
    std::wstring m_title;
};

} // namespace Platform

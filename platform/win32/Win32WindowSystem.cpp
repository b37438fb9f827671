// SPDX-License-Identifier: MIT
#include "platform/win32/Win32WindowSystem.h"

#include "app/Installation.h"
#include "platform/win32/Win32DialogWindow.h"
#include "platform/win32/Win32FolderWatch.h"
#include "platform/win32/Win32GlobalHotkey.h"
#include "platform/win32/Win32PopupMenu.h"
#include "platform/win32/Win32QuickWindow.h"
#include "platform/win32/Win32RunKey.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Timer.h"
#include "vorn/Path.h"

namespace Platform {

void Win32WindowSystem::SetApplicationTitle(std::string_view title)
{
    m_title = Widen(title);
}

std::unique_ptr<IDialogWindow> Win32WindowSystem::CreateDialogWindow(const DialogTemplate& dialog,
                                                                     IDialogEvents& events, IDialogWindow* parent)
{
    auto window = std::make_unique<Win32DialogWindow>(dialog, events, *this, dynamic_cast<Win32DialogWindow*>(parent));
    if (!window->Handle())
        return nullptr;
    return window;
}

int Win32WindowSystem::RunModal(IDialogWindow& window)
{
    auto* win32Window = dynamic_cast<Win32DialogWindow*>(&window);
    return win32Window ? win32Window->RunModal() : -1;
}

std::unique_ptr<IPopupMenu> Win32WindowSystem::CreatePopupMenu()
{
    auto menu = std::make_unique<Win32PopupMenu>();
    if (!menu->Handle())
        return nullptr;
    return menu;
}

std::unique_ptr<IGlobalHotkey> Win32WindowSystem::CreateGlobalHotkey()
{
    auto hotkey = std::make_unique<Win32GlobalHotkey>();
    if (!hotkey->Handle())
        return nullptr;
    return hotkey;
}

// The rows' name is not given to Windows' accessibility: a list box there is named by the text before it.
std::unique_ptr<IQuickWindow> Win32WindowSystem::CreateQuickWindow(std::string_view title, std::string_view,
                                                                   IQuickWindowEvents& events)
{
    auto window = std::make_unique<Win32QuickWindow>(title, events, *this);
    if (!window->Handle())
        return nullptr;
    return window;
}

Size Win32WindowSystem::GetStandardIconSize() const
{
    return {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
}

std::unique_ptr<IFolderWatch> Win32WindowSystem::CreateFolderWatch(IFolderWatchEvents& events)
{
    return std::make_unique<Win32FolderWatch>(events);
}

std::unique_ptr<ITimer> Win32WindowSystem::CreateTimer()
{
    return std::make_unique<Win32Timer>();
}

std::unique_ptr<IAutostart> Win32WindowSystem::CreateAutostart()
{
    return std::make_unique<Win32RunKey>(std::string(kSignInKey), std::string(kSignInValueName),
                                         SignInCommandLine(Vorn::GetExecutablePath()));
}

} // namespace Platform

// SPDX-License-Identifier: MIT
#include "app/Tray.h"

#include "app/CQuillrunDlg.h"

void TrayAddIcon(Platform::IDialogWindow& window, const Platform::Icon& icon, std::string_view tip,
                 const Platform::IPopupMenu* menu)
{
    Platform::NotifyIconData data;
    data.id = kTrayIconId;
    data.flags = Platform::kNifMessage | Platform::kNifIcon | Platform::kNifTip;
    data.callbackMessage = WM_TRAYNOTIFY;
    data.icon = icon;
    data.tip = tip;
    data.menu = menu;
    (void)window.NotifyIcon(Platform::kNimAdd, data);
    window.SetIcon(icon, true);
    window.ShowWindow(Platform::kSwHide);
}

bool TrayShowBalloon(Platform::IDialogWindow& window, std::string_view title, std::string_view text)
{
    Platform::NotifyIconData data;
    data.id = kTrayIconId;
    data.flags = Platform::kNifInfo;
    data.info = text;
    data.infoTitle = title;
    return window.NotifyIcon(Platform::kNimModify, data);
}

void TrayDeleteIcon(Platform::IDialogWindow& window)
{
    Platform::NotifyIconData data;
    data.id = kTrayIconId;
    (void)window.NotifyIcon(Platform::kNimDelete, data);
}

void TrayDeleteIconAndShow(Platform::IDialogWindow& window)
{
    TrayDeleteIcon(window);
    window.ShowWindow(Platform::kSwShow);
}

// SPDX-License-Identifier: MIT
// One dialog window made from a template, as the program sees it: its controls by id, its system menu,
// its icons and drawing, its message boxes.
#pragma once

#include "platform/FileDialogs.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class IDialogWindow {
public:
    virtual ~IDialogWindow() = default;

    virtual std::string GetItemText(int id) const = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;

    // List boxes: remove all strings; count them; insert each string at the end, in order; the selected
    // position, -1 when nothing is selected.
    virtual void ResetList(int id) = 0;
    virtual int GetListCount(int id) const = 0;
    virtual void AppendListStrings(int id, const std::vector<std::string_view>& strings) = 0;
    virtual int GetListSelection(int id) const = 0;
    // Selects `position` and scrolls it into view; -1 clears the selection. Reports no change to the events.
    virtual void SetListSelection(int id, int position) = 0;

    // The system menu: false when the window has none.
    virtual bool HasSystemMenu() const = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(unsigned command, std::string_view text) = 0;
    // Marks an item of the system menu as on (a check mark) or off.
    virtual void CheckSystemMenuItem(unsigned command, bool checked) = 0;
    // What the window system does with a system command that the program does not handle itself.
    virtual void DefaultSysCommand(unsigned command, std::intptr_t param) = 0;

    virtual void SetIcon(const Icon& icon, bool big) = 0;
    virtual Icon GetIcon(bool big) const = 0;

    // Whether files, folders and URLs dropped anywhere on the window reach IDialogEvents::OnDropFiles; a window
    // takes none until asked.
    virtual void DragAcceptFiles(bool accept) = 0;

    virtual bool IsIconic() const = 0;
    virtual Size GetClientSize() const = 0;
    virtual void InvalidateRect(const Rect& rect, bool erase) = 0;
    // Drawing, valid only while the window paints (IDialogEvents::OnPaint).
    virtual void DefaultPaint() = 0;
    virtual void EraseIconBackground() = 0;
    virtual void DrawIcon(const Icon& icon, int x, int y) = 0;

    virtual void ShowWindow(int showCommand) = 0;
    // Brings the window to the front; false when it cannot be.
    virtual bool SetForegroundWindow() = 0;
    // Delivers the message to the window's events later, from the event loop; the quit message instead ends the
    // modal run the window is in.
    virtual void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

    // Adds (kNimAdd) or removes (kNimDelete) an icon of this window in the notification area. Its mouse messages
    // arrive as the data's callback message, with the icon's id and the mouse message (a double click of the
    // left button, a press of the right one). kNimModify with kNifInfo shows a balloon over an icon that is there;
    // a window system without balloons ignores it and gives false.
    virtual bool NotifyIcon(unsigned action, const NotifyIconData& data) = 0;
    // False on a desktop without a notification area.
    virtual bool IsNotificationAreaAvailable() const = 0;
    // A modal box with one OK button, captioned with the application title.
    virtual void ShowMessageBox(std::string_view text, MessageIcon icon) = 0;
    // A modal question with the question icon and the buttons Yes, No and Cancel, captioned with the application
    // title: the button the user chose.
    virtual Answer ShowQuestionBox(std::string_view text) = 0;
    // Runs a file dialog over this window: true with the choice, false when cancelled.
    virtual bool RunFileDialog(const FileDialogOptions& options, FileDialogResult& result) = 0;
    // Runs the folder dialog over this window, calling `callback` with `data` as it opens: true with the chosen
    // folder's path, false when cancelled or when the choice has no path in the file system.
    virtual bool BrowseForFolder(std::string_view title, BrowseCallback callback, const void* data,
                                 std::string& folder) = 0;
    // Ends the modal run of this window with the given result.
    virtual void EndDialog(int result) = 0;
};

} // namespace Platform

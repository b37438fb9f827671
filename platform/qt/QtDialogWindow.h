// SPDX-License-Identifier: MIT
// A dialog window built from a template: its controls placed by the dialog-unit rule, its Qt signals and events
// turned into calls of the dialog's IDialogEvents, and its own modal run.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/IDialogEvents.h"
#include "platform/IDialogWindow.h"
#include "platform/qt/QtTray.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <vector>

class QEventLoop;
class QLabel;
class QListView;
class QPainter;

namespace Platform {

class QtDropTarget;
class QtListModel;
class QtWindowSystem;

// A child window must be destroyed before its parent (as the nested modal runs of dialogs ensure): the parent's
// Qt destructor would delete it otherwise.
class QtDialogWindow : public QDialog, public IDialogWindow {
    Q_OBJECT

public:
    // `dialog` is kept by reference and must outlive the window.
    QtDialogWindow(const DialogTemplate& dialog, IDialogEvents& events, const QtWindowSystem& windowSystem,
                   QtDialogWindow* parent);
    ~QtDialogWindow() override;

    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void ResetList(int id) override;
    int GetListCount(int id) const override;
    void AppendListStrings(int id, const std::vector<std::string_view>& strings) override;
    int GetListSelection(int id) const override;
    void SetListSelection(int id, int position) override;
    bool HasSystemMenu() const override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned command, std::string_view text) override;
    void CheckSystemMenuItem(unsigned command, bool checked) override;
    void DefaultSysCommand(unsigned command, std::intptr_t param) override;
    void SetIcon(const Icon& icon, bool big) override;
    Icon GetIcon(bool big) const override;
    void DragAcceptFiles(bool accept) override;
    bool IsIconic() const override;
    Size GetClientSize() const override;
    void InvalidateRect(const Rect& rect, bool erase) override;
    void DefaultPaint() override;
    void EraseIconBackground() override;
    void DrawIcon(const Icon& icon, int x, int y) override;
    void ShowWindow(int showCommand) override;
    bool SetForegroundWindow() override;
    // A quit delivered while no modal run of this window goes on is dropped.
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // Each icon is a QSystemTrayIcon made even where the desktop shows none, so it can be driven all the same; an
    // item chosen in its exported menu arrives as a click of the item's number.
    bool NotifyIcon(unsigned action, const NotifyIconData& data) override;
    bool IsNotificationAreaAvailable() const override;
    void ShowMessageBox(std::string_view text, MessageIcon icon) override;
    Answer ShowQuestionBox(std::string_view text) override;
    bool RunFileDialog(const FileDialogOptions& options, FileDialogResult& result) override;
    bool BrowseForFolder(std::string_view title, BrowseCallback callback, const void* data,
                         std::string& folder) override;
    void EndDialog(int result) override;

    // Shows the window and runs an event loop until EndDialog; gives its result, -1 when the application quit or
    // a quit message posted to the window ended the run.
    int RunModal();
    // A message for the dialog as if posted to it, delivered now.
    void DeliverMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Raises and activates the window; with the activation token a later start was handed, the desktop lets it take
    // the focus.
    void BringToFront(const QByteArray& activationToken = {});

    const DialogTemplate& Template() const { return m_template; }
    // The widget of control `id`; null for -1 and unknown ids.
    QWidget* Control(int id) const;

    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ControlEntry {
        int id;
        ControlKind kind;
        QWidget* widget;
        QtListModel* model;      // list boxes only
        QString text;            // static texts: the text as the program gave it
        QLabel* label = nullptr; // the static text that names it for screen readers
    };
    struct SystemMenuEntry {
        bool separator;
        unsigned command;
        QString text;
        bool checkable = false;
        bool checked = false;
    };

    // Dialog units to pixels by the Windows rule, for this window's font.
    QRect ToPixels(int x, int y, int width, int height) const;
    void CreateControls();
    QWidget* CreateControl(const ControlTemplate& control, ControlEntry& entry);
    // Its accessible name, from the texts shown: its own, its label's.
    void NameForScreenReaders(const ControlEntry& entry);
    // The names made from the text of `changed` follow it.
    void TextChanged(const ControlEntry& changed);
    void ConnectList(int id, QListView& view);
    const ControlEntry* Find(int id) const;
    ControlEntry* Find(int id);
    void ShowSystemMenu(const QPoint& globalPosition);
    void DeliverCommand(int id, Notify code);
    void DeliverSysCommand(unsigned command);

    const DialogTemplate& m_template;
    IDialogEvents* m_events; // null once the window is being destroyed
    const QtWindowSystem& m_windowSystem;
    int m_baseX = 1;
    int m_baseY = 1;
    std::vector<ControlEntry> m_controls;
    std::vector<SystemMenuEntry> m_systemMenu;
    int m_programListChanges = 0;
    Icon m_bigIcon;
    Icon m_smallIcon;
    QPainter* m_painter = nullptr;
    Icon m_drawnIcon; // the last icon drawn and its picture, as a file's icon is looked up in the theme
    QIcon m_drawnPicture;
    QtTray m_tray;
    QtDropTarget* m_dropTarget = nullptr; // a child of the window, made once drops are first accepted
    QEventLoop* m_modalLoop = nullptr;
    bool m_ended = false;
    int m_result = 0;
};

} // namespace Platform

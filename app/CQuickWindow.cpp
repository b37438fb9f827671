// SPDX-License-Identifier: MIT
#include "app/CQuickWindow.h"

#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "app/Texts.h"

CQuickWindow::CQuickWindow(Platform::IWindowSystem& windowSystem, Platform::IShell& shell, CQuillrunDlg& dialog,
                           UseWeights weights, StartReport started)
    : m_shell(shell), m_dialog(dialog), m_weights(std::move(weights)), m_started(std::move(started)),
      // The rows are entries of the dialog's list, named as its label names that.
      m_window(windowSystem.CreateQuickWindow(
          Tr(kQuickWindowTitle), Tr(Resources::ControlText(Resources::MainDialog(), Resources::kIdListLabel)), *this))
{
    m_dialog.SetListChangedHandler([this] { ListChanged(); });
}

CQuickWindow::~CQuickWindow()
{
    m_dialog.SetListChangedHandler({});
}

void CQuickWindow::Open(std::string_view text)
{
    if (!m_window)
        return;
    // Starts made elsewhere since (the main window, --run, another copy) count from here on.
    m_useStale = true;
    Find(text);
    m_window->Show(text);
}

void CQuickWindow::Hide()
{
    if (m_window)
        m_window->Hide();
}

void CQuickWindow::ListChanged()
{
    m_indexStale = true;
    m_useStale = true;
    // Positions found before the change may name other entries now.
    if (m_window && m_window->IsVisible())
        Find(m_text);
    else
        m_results.clear();
}

void CQuickWindow::OnQuickTextChanged(std::string_view text)
{
    Find(text);
}

void CQuickWindow::FindIfChanged(std::string_view text)
{
    if (m_indexStale || text != m_text)
        Find(text);
}

void CQuickWindow::Find(std::string_view text)
{
    const std::vector<ShortcutEntry>& entries = m_dialog.Entries();
    if (m_indexStale) {
        m_finder.Rebuild(entries);
        m_indexStale = false;
    }
    // The use counts are read once a showing and a list, not at each key: they come from a file.
    if (m_useStale) {
        m_use = m_weights ? m_weights() : std::vector<double>();
        // Weights of another list (one the use counts have not caught up with) weigh nothing.
        if (m_use.size() != entries.size())
            m_use.clear();
        m_useStale = false;
    }
    m_text = text;
    // No field holds a longer text, so it finds nothing: a paste of any size costs no ranking.
    if (m_text.size() <= ShortcutEntry::kMaxText)
        m_results = m_finder.Find(m_text, m_use, kQuickResults);
    else
        m_results.clear();
    m_chosen = 0;
    ShowResults();
}

void CQuickWindow::SetNotice(std::string_view notice)
{
    m_notice = notice;
    if (m_window && m_window->IsVisible())
        ShowResults();
}

void CQuickWindow::ShowResults()
{
    if (!m_window)
        return;
    const std::vector<ShortcutEntry>& entries = m_dialog.Entries();
    const Platform::Icon programIcon = Platform::Icon::FromResource(Resources::kIdMainIcon);
    std::vector<Platform::QuickRow> rows;
    rows.reserve(m_results.size());
    for (const FoundEntry& found : m_results) {
        const ShortcutEntry& entry = entries[found.position];
        const std::string_view path(entry.Path);
        rows.push_back(
            {IconOfPath(m_shell, path, programIcon), std::string(std::string_view(entry.Name)), std::string(path)});
    }
    std::string_view message;
    if (m_text.empty() && !m_notice.empty())
        message = m_notice;
    else if (entries.empty())
        message = Tr(kMsgQuickListEmpty);
    else if (m_results.empty() && !m_text.empty())
        message = Tr(kMsgQuickNothingFound);
    m_window->SetRows(rows, m_chosen, message);
}

void CQuickWindow::OnQuickCommand(Platform::QuickCommand command, std::size_t number, std::string_view text)
{
    using Platform::QuickCommand;
    // A key acts on the text as it stands when pressed, whatever was found for an earlier one.
    FindIfChanged(text);
    const std::size_t count = m_results.size();
    switch (command) {
    case QuickCommand::Previous:
    case QuickCommand::Next:
        if (count == 0)
            return;
        m_chosen = command == QuickCommand::Next ? (m_chosen + 1) % count : (m_chosen + count - 1) % count;
        ShowResults();
        break;
    case QuickCommand::Start:
        Start(m_chosen);
        break;
    case QuickCommand::StartNumber:
        if (number >= 1)
            Start(number - 1);
        break;
    case QuickCommand::ShowInDialog:
        if (m_chosen < count) {
            const std::size_t position = m_results[m_chosen].position;
            Hide();
            m_dialog.ShowEntryInList(position);
        }
        break;
    case QuickCommand::Close:
        Hide();
        break;
    }
}

void CQuickWindow::OnQuickRowActivated(std::size_t row, std::string_view text)
{
    // A row of results for another text is not the row the user saw.
    if (m_indexStale || text != m_text)
        return;
    Start(row);
}

void CQuickWindow::OnQuickFocusLost()
{
    Hide();
}

void CQuickWindow::Start(std::size_t row)
{
    if (row >= m_results.size())
        return;
    // A copy: the list may change while a message box is up.
    const ShortcutEntry entry = m_dialog.Entries()[m_results[row].position];
    Hide();
    const std::string_view path(entry.Path);
    const std::string_view folder(entry.Folder);
    if (path.empty()) {
        m_window->ShowMessageBox(Tr(kMsgNoPath), Platform::MessageIcon::Warning);
        return;
    }
    const Platform::OpenResult result = m_shell.Open(path, std::string_view(entry.Parameter), folder);
    if (!result.IsStarted()) {
        m_window->ShowMessageBox(RunFailureMessage(path, folder, result), Platform::MessageIcon::Warning);
        return;
    }
    m_useStale = true;
    if (m_started)
        m_started(entry);
}

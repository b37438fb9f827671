// SPDX-License-Identifier: MIT
// The quick window: a few typed letters find entries of the main dialog's list, Enter starts the best one. It
// reads the dialog's list itself, so both windows always show the same entries.
#pragma once

#include "app/Finder.h"
#include "app/ShortcutEntry.h"
#include "app/Texts.h"
#include "platform/IQuickWindow.h"
#include "platform/IShell.h"
#include "platform/IWindowSystem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CQuillrunDlg;

inline constexpr std::string_view kQuickWindowTitle = N_("Quillrun 찾기");
// The one line the window shows instead of results.
inline constexpr std::string_view kMsgQuickListEmpty = N_("목록에 바로가기가 없습니다.");
inline constexpr std::string_view kMsgQuickNothingFound = N_("찾는 바로가기가 없습니다.");
// The most results the window shows; Alt+1 to Alt+9 start them.
inline constexpr std::size_t kQuickResults = 9;

class CQuickWindow : public Platform::IQuickWindowEvents {
public:
    // The use of each entry, by its position in the dialog's list (empty: none used).
    using UseWeights = std::function<std::vector<double>()>;
    // Told of each entry the window started.
    using StartReport = std::function<void(const ShortcutEntry&)>;

    // Makes the window, hidden, and follows the changes of `dialog`'s list until destroyed. Empty functions:
    // no use is weighed or reported.
    CQuickWindow(Platform::IWindowSystem& windowSystem, Platform::IShell& shell, CQuillrunDlg& dialog,
                 UseWeights weights = {}, StartReport started = {});
    ~CQuickWindow() override;
    CQuickWindow(const CQuickWindow&) = delete;
    CQuickWindow& operator=(const CQuickWindow&) = delete;

    // False where the window system has no quick window.
    bool HasWindow() const { return m_window != nullptr; }
    // Shows the window with `text` in its field and the results for it.
    void Open(std::string_view text);
    void Hide();
    // The dialog's list changed: the index is made again, and a shown window finds again.
    void ListChanged();
    // A line the window shows while its field is empty (what the user should know, such as a key that could not be
    // had where no notification area shows it).
    void SetNotice(std::string_view notice);

    void OnQuickTextChanged(std::string_view text) override;
    void OnQuickCommand(Platform::QuickCommand command, std::size_t number, std::string_view text) override;
    void OnQuickRowActivated(std::size_t row, std::string_view text) override;
    void OnQuickFocusLost() override;
    void OnQuickOpenRequested(std::string_view text) override { Open(text); }

    // The results shown, best first, and the chosen one's row.
    const std::vector<FoundEntry>& Results() const { return m_results; }
    std::size_t Chosen() const { return m_chosen; }

private:
    // Finds `text` unless the results shown are for it already.
    void FindIfChanged(std::string_view text);
    void Find(std::string_view text);
    void ShowResults();
    void Start(std::size_t row);

    Platform::IShell& m_shell;
    CQuillrunDlg& m_dialog;
    UseWeights m_weights;
    StartReport m_started;
    std::unique_ptr<Platform::IQuickWindow> m_window;
    CFinder m_finder;
    bool m_indexStale = true;
    std::vector<double> m_use; // the use of each entry, by position
    bool m_useStale = true;
    std::string m_text;
    std::string m_notice;
    std::vector<FoundEntry> m_results;
    std::size_t m_chosen = 0;
};

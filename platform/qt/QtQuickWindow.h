// SPDX-License-Identifier: MIT
// The quick window on the Qt desktop: a frameless window above the others, centred on the screen with the pointer,
// with a text field and the result rows below it.
#pragma once

#include "platform/IQuickWindow.h"

#include <QByteArray>
#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QStandardItemModel;

namespace Platform {

class QtWindowSystem;

// The quick window's text field. Its text, as the window reports it, holds the input method's text in
// composition too, which QLineEdit::text() leaves out.
class QtQuickField : public QLineEdit {
    Q_OBJECT
public:
    explicit QtQuickField(IQuickWindowEvents& events, QWidget* parent);

    // What the user sees in the field: the text with the composition at the cursor.
    QString FieldText() const;
    bool IsComposing() const { return !m_preedit.isEmpty(); }
    // Puts `text` into the field, ending any composition first.
    void Replace(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void ReportText();
    // True when the key was one of the window's commands.
    bool HandleCommandKey(const QKeyEvent& event);

    IQuickWindowEvents& m_events;
    QString m_preedit;
    bool m_inInputMethod = false;
    bool m_replacing = false;
};

class QtQuickWindow : public QWidget, public IQuickWindow {
    Q_OBJECT
public:
    // The field is named by `title` for screen readers, the rows by `resultsName`.
    QtQuickWindow(std::string_view title, std::string_view resultsName, IQuickWindowEvents& events,
                  const QtWindowSystem& windowSystem);
    ~QtQuickWindow() override;

    void Show(std::string_view text) override;
    void Hide() override;
    bool IsVisible() const override;
    void SetRows(const std::vector<QuickRow>& rows, std::size_t chosen, std::string_view message) override;
    void ShowMessageBox(std::string_view text, MessageIcon icon) override;

    // A later start asks for the window with `text`; `activationToken` (empty for none) lets it take the focus.
    void RequestOpen(const QString& text, const QByteArray& activationToken);

    QtQuickField& Field() { return *m_field; }
    QListView& Results() { return *m_results; }
    QLabel& Message() { return *m_message; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreOnPointerScreen();
    // Tells screen readers what is chosen where Qt does not; `again` after the field's focus, even when unchanged.
    void Announce(bool again);

    IQuickWindowEvents& m_events;
    const QtWindowSystem& m_windowSystem;
    QtQuickField* m_field;
    QListView* m_results;
    QStandardItemModel* m_model;
    QLabel* m_message;
    std::vector<QuickRow> m_rows; // as shown
    QByteArray m_activationToken;
    std::optional<QString> m_announcedLine; // the line (empty: the field) last told instead of rows
};

} // namespace Platform

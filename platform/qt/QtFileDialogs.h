// SPDX-License-Identifier: MIT
// The pieces of the file and folder dialogs on Qt: Windows-style filters as Qt name filters, the listing of
// programs under a filter choice for programs, initial paths, and the folder dialog as its callback sees it.
#pragma once

#include "platform/FileDialogs.h"

#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <string_view>
#include <vector>

class QFileDialog;

namespace Platform {

// "Shown name|patterns|...||" (patterns separated by ';') as Qt name filters "Shown name (patterns)", "*.*" as "*".
// A choice of programs (one of its patterns is "*.exe") gets the pattern "*": on Linux a program is any file with
// the executable bit, and QtFileFilterProxy narrows the listing. `programChoices`, when given, receives one entry
// per name filter, true for such a choice. What cannot be read as a pair of a name and patterns ends the list;
// an empty filter gives no name filters.
QStringList ToQtNameFilters(std::string_view filter, std::vector<bool>* programChoices);

// What a file dialog lists for the filter's selected choice: under a choice of programs, folders, the files of the
// choice's own patterns (in any case) and the files with the executable bit; under any other choice, everything the
// dialog's own name filter lets through. Its source is the dialog's QFileSystemModel.
class QtFileFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit QtFileFilterProxy(std::string_view filter, QObject* parent = nullptr);

    const QStringList& NameFilters() const { return m_nameFilters; }
    // Selects the choice that `nameFilter` names: its Qt name filter, or its shown name alone as the dialog reports
    // it with QFileDialog::HideNameFilterDetails. An unknown name selects none, and everything is listed.
    void SelectNameFilter(const QString& nameFilter);
    void SelectChoice(int index);
    int SelectedChoice() const { return m_selected; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    struct Choice {
        QString shownName;
        bool program;
        std::vector<QRegularExpression> patterns; // programs only
    };

    QStringList m_nameFilters;
    std::vector<Choice> m_choices;
    int m_selected = -1;
};

// Gives the non-native `dialog` the choices of `filter`, shown by their names as on Windows, the first one
// selected; with a choice of programs, a QtFileFilterProxy that follows the user's choice.
void SetFileDialogFilter(QFileDialog& dialog, std::string_view filter);

// Opens `dialog` at `path`: a folder itself; a file's folder, with the file selected when it exists; Qt's default
// when the path is empty or its folder does not exist.
void SetInitialPath(QFileDialog& dialog, std::string_view path);

// A Qt folder dialog as the program's browse callback sees it.
class QtFolderDialog : public IFolderDialog {
public:
    explicit QtFolderDialog(QFileDialog& dialog) : m_dialog(dialog) {}

    // Opens the dialog at `folder`; a folder that does not exist leaves it where it is.
    void SetSelection(std::string_view folder) override;

private:
    QFileDialog& m_dialog;
};

} // namespace Platform

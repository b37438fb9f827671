// SPDX-License-Identifier: MIT
#include "platform/qt/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

#include <algorithm>

namespace Platform {

namespace {

// Turns a Windows filter string into Qt name filters and a matching row filter, and points file
// and folder dialogs at a starting path. ReadFilter does the parsing for both ToQtNameFilters and
// QtFileFilterProxy, so the same index means the same choice in each. SetFileDialogFilter ties
// them together: the dialog gets the name filters, and if one choice is for programs, a proxy that
// re-filters the listing when the user picks another choice.
struct FilterChoice {
    QString shownName;
    QStringList patterns; // as Qt reads them: "*.*" is "*"
};

// The length is passed along because a string_view need not end in a NUL.
QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The pairs of a Windows filter: an empty part ends the list, as the double NUL does on Windows; a pair without
// patterns is skipped.
std::vector<FilterChoice> ReadFilter(std::string_view filter)
{
    std::vector<FilterChoice> choices;
    const QStringList parts = ToQString(filter).split(u'|');
    // "Programs|*.exe;*.bat|All|*.*||" splits into six parts: two pairs, then two empty parts that
    // stop the loop. A last part without a partner is never read.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        const QString& patternText = parts[i + 1];
        if (name.isEmpty() || patternText.isEmpty())
            break;
        FilterChoice choice{name, {}};
        for (const QString& pattern : patternText.split(u';')) {
            const QString trimmed = pattern.trimmed();
            // To Qt "*.*" demands a dot in the name, which would hide files without an extension.
            if (!trimmed.isEmpty())
                choice.patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (!choice.patterns.isEmpty())
            choices.push_back(std::move(choice));
    }
    return choices;
}

bool IsProgramChoice(const FilterChoice& choice)
{
    // The whole pattern must equal "*.exe" in any case; "setup*.exe" does not make a choice of
    // programs.
    return choice.patterns.contains(QStringLiteral("*.exe"), Qt::CaseInsensitive);
}

QString ToQtNameFilter(const FilterChoice& choice)
{
    // Patterns *.txt and *.log give "Text (*.txt *.log)"; with *.exe among them the result is
    // "Programs (*)", as the dialog's own filter would otherwise hide executables that have no
    // such extension.
    const QString patterns = IsProgramChoice(choice) ? QStringLiteral("*") : choice.patterns.join(u' ');
    return choice.shownName + QStringLiteral(" (") + patterns + u')';
}

} // namespace

QStringList ToQtNameFilters(std::string_view filter, std::vector<bool>* programChoices)
{
    QStringList nameFilters;
    if (programChoices)
        programChoices->clear();
    for (const FilterChoice& choice : ReadFilter(filter)) {
        nameFilters.append(ToQtNameFilter(choice));
        if (programChoices)
            programChoices->push_back(IsProgramChoice(choice));
    }
    return nameFilters;
}

QtFileFilterProxy::QtFileFilterProxy(std::string_view filter, QObject* parent) : QSortFilterProxyModel(parent)
{
    for (const FilterChoice& read : ReadFilter(filter)) {
        Choice choice{read.shownName, IsProgramChoice(read), {}};
        // Other choices keep no expressions, since filterAcceptsRow returns before it would use
        // them.
        if (choice.program) {
            for (const QString& pattern : read.patterns)
                choice.patterns.push_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
        }
        m_nameFilters.append(ToQtNameFilter(read));
        m_choices.push_back(std::move(choice));
    }
    // A dialog starts with its first choice.
    if (!m_choices.empty())
        m_selected = 0;
}

void QtFileFilterProxy::SelectNameFilter(const QString& nameFilter)
{
    for (size_t i = 0; i < m_choices.size(); ++i) {
        // The shown name is compared with its runs of spaces collapsed, so "All  files" is found
        // as "All files".
        if (m_nameFilters[static_cast<qsizetype>(i)] == nameFilter ||
            m_choices[i].shownName.simplified() == nameFilter) {
            SelectChoice(static_cast<int>(i));
            return;
        }
    }
    SelectChoice(-1);
}

void QtFileFilterProxy::SelectChoice(int index)
{
    // Keeps m_selected at -1 or a valid index, which filterAcceptsRow relies on when it indexes
    // m_choices.
    if (index < 0 || static_cast<size_t>(index) >= m_choices.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    // Makes the view ask filterAcceptsRow again for rows already loaded.
    invalidateFilter();
}

bool QtFileFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The test for -1 must come first, as it guards the index.
    if (m_selected < 0 || !m_choices[static_cast<size_t>(m_selected)].program)
        return true;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return true;
    const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
    // A file the model has not looked at yet is listed; the model reports it changed once it knows it.
    if (info.filePath().isEmpty() || info.isDir())
        return true;
    // With the pattern *.exe, "Setup.EXE" is listed by its name, "run" with mode 0755 by the check
    // below, and "notes.txt" with mode 0644 not at all.
    const QString name = info.fileName();
    const auto& patterns = m_choices[static_cast<size_t>(m_selected)].patterns;
    if (std::any_of(patterns.begin(), patterns.end(),
                    [&name](const QRegularExpression& pattern) { return pattern.match(name).hasMatch(); }))
        return true;
    // One executable bit of the three is enough, whether or not it applies to the current user.
    return (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) != 0;
}

void SetFileDialogFilter(QFileDialog& dialog, std::string_view filter)
{
    std::vector<bool> programChoices;
    const QStringList nameFilters = ToQtNameFilters(filter, &programChoices);
    if (nameFilters.isEmpty())
        return;
    // Windows shows a choice by its name alone; the "*" of a choice of programs would only mislead.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters);
    if (std::find(programChoices.begin(), programChoices.end(), true) == programChoices.end())
        return;
    // The dialog owns the proxy as its parent. The proxy starts at choice 0, as the dialog does,
    // so it needs no signal before the user's first change.
    auto* proxy = new QtFileFilterProxy(filter, &dialog);
    dialog.setProxyModel(proxy);
    QObject::connect(&dialog, &QFileDialog::filterSelected, proxy, &QtFileFilterProxy::SelectNameFilter);
}

void SetInitialPath(QFileDialog& dialog, std::string_view path)
{
    if (path.empty())
        return;
    const QFileInfo info(ToQString(path));
    if (info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
        return;
    }
    // For "/data/new.txt" that does not exist yet, the dialog opens in "/data" with nothing
    // selected.
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return;
    dialog.setDirectory(folder.absolutePath());
    if (info.exists())
        dialog.selectFile(info.absoluteFilePath());
}

void QtFolderDialog::SetSelection(std::string_view folder)
{
    if (folder.empty())
        return;
    const QFileInfo info(ToQString(folder));
    // The path of a file is ignored too, not replaced by its folder as in SetInitialPath.
    if (info.isDir())
        m_dialog.setDirectory(info.absoluteFilePath());
}

} // namespace Platform

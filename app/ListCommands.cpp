// SPDX-License-Identifier: MIT
#include "app/ListCommands.h"

#include "app/CQuillrunDlg.h"
#include "app/CSharedList.h"
#include "app/Finder.h"
#include "app/ListMerge.h"
#include "app/NameOrder.h"
#include "app/ShortcutList.h"
#include "app/Texts.h"
#include "config/ListFile.h"
#include "config/SettingRecord.h"

#include <ctime>
#include <utility>

namespace {

constexpr int kFailureStatus = 1;

CommandOutcome Failure(std::string error)
{
    return {kFailureStatus, {}, std::move(error) + '\n'};
}

std::string_view LoadFailureReason(Config::ListFileStatus status)
{
    switch (status) {
    case Config::ListFileStatus::CannotOpen:
        return N_("it cannot be opened");
    case Config::ListFileStatus::NoRoot:
        return N_("it holds no ShortCutList");
    case Config::ListFileStatus::BadValue:
        return N_("a value is longer than an entry holds");
    case Config::ListFileStatus::NotXml:
        return N_("it is not a list file");
    default:
        return N_("it cannot be read");
    }
}

std::string LoadFailureText(const std::string& path, const Config::ListFileResult& result)
{
    std::string text = FormatText(Tr("cannot load the list %s: %s"), {path, Tr(LoadFailureReason(result.status))});
    if (!result.systemError.empty())
        text += " (" + result.systemError + ")";
    return text;
}

} // namespace

bool LoadListForCommand(const std::string& listFile, std::vector<ShortcutEntry>& entries, CommandOutcome& failure,
                        std::string* loadedPath)
{
    std::string path = listFile;
    if (path.empty()) {
        path = Config::ReadSettingRecord(Config::kSettingRecordPath);
        if (path.empty()) {
            failure =
                Failure(FormatText(Tr("no list: %s names none here; load a list in the window, or give --file LIST"),
                                   {Config::kSettingRecordPath}));
            return false;
        }
    }
    std::vector<Config::ListFileEntry> read;
    if (const Config::ListFileResult loaded = Config::LoadListFile(path, read); !loaded) {
        failure = Failure(LoadFailureText(path, loaded));
        return false;
    }
    entries = ShortcutsOfListFile(std::move(read));
    if (loadedPath)
        *loadedPath = path;
    return true;
}

std::vector<size_t> MatchingShortcuts(const std::vector<ShortcutEntry>& entries, std::string_view name)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (name == entries[i].Name)
            return {i};
    }
    std::vector<size_t> matches;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (CompareNames(name, entries[i].Name) == 0)
            matches.push_back(i);
    }
    return matches;
}

CommandOutcome ListNames(const std::string& listFile)
{
    std::vector<ShortcutEntry> entries;
    CommandOutcome outcome;
    if (!LoadListForCommand(listFile, entries, outcome))
        return outcome;
    for (const ShortcutEntry& entry : entries)
        outcome.output.append(entry.Name).push_back('\n');
    return outcome;
}

CommandOutcome MatchNames(const std::string& listFile, std::string_view text, const CUsage* usage)
{
    std::vector<ShortcutEntry> entries;
    std::string path;
    CommandOutcome outcome;
    if (!LoadListForCommand(listFile, entries, outcome, &path))
        return outcome;
    CFinder finder;
    finder.Rebuild(entries);
    const std::vector<double> use = usage ? usage->Weights(path, entries) : std::vector<double>();
    const std::vector<FoundEntry> found = finder.Find(text, use, entries.size());
    for (const FoundEntry& entry : found)
        outcome.output.append(std::string_view(entries[entry.position].Name)).push_back('\n');
    if (found.empty())
        outcome.status = kFailureStatus;
    return outcome;
}

CommandOutcome RunNamed(const std::string& listFile, std::string_view name,
                        const std::function<Platform::IShell*()>& shell, CUsage* usage)
{
    std::vector<ShortcutEntry> entries;
    std::string path;
    CommandOutcome outcome;
    if (!LoadListForCommand(listFile, entries, outcome, &path))
        return outcome;
    const std::vector<size_t> matches = MatchingShortcuts(entries, name);
    if (matches.empty())
        return Failure(FormatText(Tr("no entry named '%s'"), {name}));
    if (matches.size() > 1) {
        std::string names;
        for (size_t position : matches)
            names.append(" '").append(entries[position].Name).append("'");
        return Failure(FormatText(Tr("'%s' matches %s entries:%s"), {name, std::to_string(matches.size()), names}));
    }
    const ShortcutEntry& entry = entries[matches.front()];
    // The run button's start: the path, its parameters and its working folder, as the fields show the entry.
    if (entry.Path.empty())
        return Failure(std::string(Tr(kMsgNoPath)));
    Platform::IShell* opener = shell();
    if (!opener)
        return Failure(FormatText(Tr("no shell to start '%s' with"), {entry.Name}));
    const Platform::OpenResult result = opener->Open(entry.Path, entry.Parameter, entry.Folder);
    if (!result.IsStarted())
        return Failure(RunFailureMessage(entry.Path, entry.Folder, result));
    if (usage)
        (void)usage->Count(path, entry);
    return outcome;
}

namespace {

std::string UtcTime(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &time);
#else
    gmtime_r(&time, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

void AppendEntry(std::string& out, const ShortcutEntry& entry)
{
    out.append("    ").append(entry.Name).append("\t").append(entry.Path);
    if (!entry.Parameter.empty())
        out.append(" ").append(entry.Parameter);
    out.push_back('\n');
}

} // namespace

CommandOutcome ListHistory(const std::string& listFile, const CListStore& store)
{
    std::vector<ShortcutEntry> entries;
    std::string path;
    CommandOutcome outcome;
    if (!LoadListForCommand(listFile, entries, outcome, &path))
        return outcome;
    const std::vector<KeptListVersion> history = store.History(path);
    for (size_t i = 0; i < history.size(); ++i) {
        outcome.output.append(std::to_string(i + 1)).append("  ").append(UtcTime(history[i].time));
        std::vector<ShortcutEntry> version;
        if (ParseShortcuts(history[i].bytes, version) != Config::ListFileStatus::Done) {
            outcome.output.append("  ").append(Tr("(not a list file)")).append("\n");
            continue;
        }
        const std::vector<ShortcutEntry> missing = MissingEntries(version, entries);
        outcome.output.append("  ")
            .append(FormatText(Tr("%s the list lacks"), {std::to_string(missing.size())}))
            .append("\n");
        for (const ShortcutEntry& entry : missing)
            AppendEntry(outcome.output, entry);
    }
    if (history.empty())
        outcome.error = FormatText(Tr("no versions of %s are kept here"), {path}) + "\n";
    return outcome;
}

CommandOutcome RestoreVersion(const std::string& listFile, size_t number, CListStore& store)
{
    std::vector<ShortcutEntry> entries;
    std::string path;
    CommandOutcome outcome;
    if (!LoadListForCommand(listFile, entries, outcome, &path))
        return outcome;
    const std::vector<KeptListVersion> history = store.History(path);
    if (number == 0 || number > history.size())
        return Failure(FormatText(Tr("no version %s of %s is kept here; --history lists %s"),
                                  {std::to_string(number), path, std::to_string(history.size())}));
    std::vector<ShortcutEntry> version;
    if (ParseShortcuts(history[number - 1].bytes, version) != Config::ListFileStatus::Done)
        return Failure(FormatText(Tr("version %s is not a list file"), {std::to_string(number)}));

    CSharedList shared(store);
    if (const Config::ListFileResult loaded = shared.Load(path, entries); !loaded)
        return Failure(LoadFailureText(path, loaded));
    const std::vector<ShortcutEntry> missing = MissingEntries(version, entries);
    if (missing.empty()) {
        outcome.output = FormatText(Tr("the list holds every entry of version %s"), {std::to_string(number)}) + "\n";
        return outcome;
    }
    entries = MergeAdditions(entries, missing);
    const CSharedList::SaveOutcome saved = shared.Save(entries);
    if (!saved)
        return Failure(FormatText(
            Tr(saved.unreadable ? N_("cannot write %s: it does not parse now") : N_("cannot write %s")), {path}));
    outcome.output = FormatText(Tr("%s entries of version %s merged back into %s"),
                                {std::to_string(missing.size()), std::to_string(number), path}) +
                     "\n";
    return outcome;
}

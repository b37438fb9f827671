// SPDX-License-Identifier: MIT
#include "platform/posix/XdgAutostart.h"

#include "config/DesktopEntryGroup.h"
#include "platform/posix/DesktopFolder.h"
#include "platform/posix/InstalledDesktopEntry.h"
#include "vorn/CAtomicFile.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Posix {

namespace {

// An entry of the autostart folder is a short text; anything larger is no entry of ours.
constexpr size_t kMaxEntrySize = 64 * 1024;

// `argument` as one argument of an Exec line, in the file's form: in double quotes with `"`, `` ` ``, `$` and `\`
// escaped when it holds a character the line reserves, and each backslash then doubled as the value's own escape.
std::string ExecArgument(std::string_view argument)
{
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    if (argument.find_first_of(kReserved) == std::string_view::npos) {
        quoted = argument;
    } else {
        quoted = "\"";
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    std::string value;
    for (const char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

// The desktop entry's lines, with Exec and StartupNotify those of a start that shows no window.
std::string AutostartText(std::string_view desktopEntry, const std::string& exec)
{
    std::string text;
    bool inEntry = false;
    while (!desktopEntry.empty()) {
        const size_t end = desktopEntry.find('\n');
        const std::string_view line = desktopEntry.substr(0, end);
        desktopEntry = end == std::string_view::npos ? std::string_view() : desktopEntry.substr(end + 1);
        if (!line.empty() && line.front() == '[')
            inEntry = line == "[Desktop Entry]";
        if (inEntry && line.starts_with("Exec="))
            text += "Exec=" + exec;
        else if (inEntry && line.starts_with("StartupNotify="))
            text += "StartupNotify=false";
        else
            text += line;
        text += '\n';
    }
    return text;
}

std::string SystemText(int error)
{
    return std::strerror(error);
}

} // namespace

XdgAutostart::XdgAutostart(std::string folder, std::string_view desktopEntry, std::string_view executable,
                           std::string_view arguments)
    : m_folder(std::move(folder)), m_entryPath(m_folder + '/' + kEntryName),
      m_exec(ExecArgument(executable) + ' ' + std::string(arguments)), m_text(AutostartText(desktopEntry, m_exec))
{}

XdgAutostart::XdgAutostart(std::string_view arguments)
    : XdgAutostart(UserFolder(), kInstalledDesktopEntry, Vorn::GetExecutablePath(), arguments)
{}

std::string XdgAutostart::UserFolder()
{
    const std::string base = XdgBaseFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
    return base.empty() ? base : base + "/autostart";
}

AutostartState XdgAutostart::State() const
{
    std::string text;
    switch (Vorn::ReadOwnFile(m_entryPath, kMaxEntrySize, text)) {
    case Vorn::OwnFileRead::Missing:
        return AutostartState::Off;
    case Vorn::OwnFileRead::Read:
        break;
    default:
        // A link, another user's file, a folder: nothing the program wrote.
        return AutostartState::NotOurs;
    }
    Config::DesktopEntryKeys keys;
    (void)Config::ReadDesktopEntryGroup(text, keys);
    const auto exec = keys.find("Exec");
    if (exec == keys.end() || exec->second != m_exec)
        return AutostartState::NotOurs;
    // The desktop's own way to turn an entry off.
    const auto hidden = keys.find("Hidden");
    return hidden != keys.end() && hidden->second == "true" ? AutostartState::Off : AutostartState::On;
}

AutostartResult XdgAutostart::CheckFolder() const
{
    if (m_folder.empty() || m_folder[0] != '/')
        return {AutostartResult::Problem::CannotWrite, m_folder, "no home folder"};
    Vorn::EnsureDirectory(m_folder);
    // A link to a folder of the user's own, as dotfile managers make, is used as it stands: the folder it leads to
    // is what must be the user's.
    struct stat info {};
    if (::stat(m_folder.c_str(), &info) != 0)
        return {AutostartResult::Problem::CannotWrite, m_folder, SystemText(errno)};
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {AutostartResult::Problem::FolderNotOwn, m_folder, {}};
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {AutostartResult::Problem::FolderOpenToOthers, m_folder, {}};
    return {};
}

AutostartResult XdgAutostart::Set(bool on)
{
    if (AutostartResult folder = CheckFolder(); !folder)
        return folder;
    const AutostartState state = State();
    if (state == AutostartState::NotOurs)
        return {AutostartResult::Problem::NotOurs, m_entryPath, {}};
    if (on) {
        if (state == AutostartState::On)
            return {};
        Vorn::CAtomicFile entry;
        if (!entry.Open(m_entryPath, Vorn::CAtomicFile::Target::OwnFile) || !entry.Commit(m_text))
            return {AutostartResult::Problem::CannotWrite, m_entryPath, entry.ErrorText()};
        return {};
    }
    if (::unlink(m_entryPath.c_str()) != 0 && errno != ENOENT)
        return {AutostartResult::Problem::CannotWrite, m_entryPath, SystemText(errno)};
    return {};
}

} // namespace Platform::Posix

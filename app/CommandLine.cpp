// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "app/Texts.h"
#include "platform/IInstanceRegistry.h"

#include <charconv>
#include <optional>
#include <system_error>

#ifndef QUILLRUN_VERSION
#error "QUILLRUN_VERSION must name the program's version"
#endif

namespace {

constexpr std::string_view kOptionFile = "--file";
constexpr std::string_view kOptionRun = "--run";
constexpr std::string_view kOptionFind = "--find";
constexpr std::string_view kOptionMatch = "--match";
constexpr std::string_view kOptionRestore = "--restore";
constexpr std::string_view kOptionAutostart = "--autostart";
constexpr std::string_view kOneAction =
    N_("--find, --run, --list, --match, --history, --restore and --autostart are given once, and not together");

constexpr std::string_view kHelpBody =
    N_("Keep a list of named shortcuts to programs and start them.\n"
       "\n"
       "Without options, shows the window, or brings back the window of the copy that runs already.\n"
       "\n"
       "      --desktop    work in $XDG_DATA_HOME/quillrun (~/.local/share/quillrun), made when missing,\n"
       "                   as a start from the desktop entry does; otherwise the current folder is used\n"
       "      --hidden     start with the window hidden in the tray, as a start at sign-in does; a later\n"
       "                   start brings it back\n"
       "      --run NAME   start the entry named NAME as the window's run button would, and end; an exact\n"
       "                   name first, else the one name that matches without regard to case\n"
       "      --list       print the names of the list, one a line, in the window's order\n"
       "      --find [TEXT]\n"
       "                   show the quick window, TEXT in its field, of the copy that runs already, or\n"
       "                   start one that keeps its window in the tray; give a TEXT that begins with '-'\n"
       "                   as --find=TEXT\n"
       "      --match TEXT print the names that TEXT finds, one a line, best first, as the quick window\n"
       "                   ranks them (the entries started most lately and most often first within a rank)\n"
       "      --history    print the versions of the list kept on this machine, newest first: those that\n"
       "                   were replaced because another copy or program changed the file; each with its\n"
       "                   number, the time it was kept, and the entries it held that the list lacks\n"
       "      --restore N  merge the entries that version N of --history held and the list lacks back\n"
       "                   into the list file (a running copy takes them in as any change of the file)\n"
       "      --autostart on|off\n"
       "                   start Quillrun hidden in the tray when the user signs in, or no longer: its entry\n"
       "                   in $XDG_CONFIG_HOME/autostart (~/.config/autostart), which the window's menu turns\n"
       "                   on and off too\n"
       "      --file LIST  with --run, --list, --match, --history or --restore: use the list file LIST\n"
       "                   instead of the one last loaded\n"
       "      --help       display this help and exit\n"
       "      --version    output version information and exit\n"
       "\n"
       "The last loaded list is named in CFG/Config.dat below the working folder; log files go to Log/.\n"
       "A list file may be shared: changes written to it elsewhere are merged into the list shown, and each\n"
       "save merges them first. Each list's base and kept versions are in CFG/Lists/, sync clients' conflict\n"
       "copies, once merged, in CFG/Conflicts/.\n"
       "Exit status: 0 if OK; 1 if --run, --list, --history, --restore or --autostart failed or --match\n"
       "found nothing; 2 on a wrong command line.\n");

// `error` in the program's language, with the option or value it names.
CommandLine UsageError(std::string_view error, std::string_view value = {})
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = FormatText(Tr(error), {value});
    return line;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments)
{
    CommandLine line;
    bool fileGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--")
            continue;
        if (argument.empty() || argument[0] != '-')
            return UsageError(N_("unexpected argument '%s'"), argument);

        // --name=VALUE and --name VALUE; an option that takes no value refuses one.
        const size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string_view> inlineValue;
        if (equals != std::string_view::npos)
            inlineValue = argument.substr(equals + 1);
        const bool takesValue = name == kOptionRun || name == kOptionMatch || name == kOptionFile ||
                                name == kOptionRestore || name == kOptionAutostart;
        if (name == kOptionFind) {
            if (line.action != CommandLine::Action::Dialog)
                return UsageError(kOneAction);
            line.action = CommandLine::Action::Find;
            // The text is optional: the next argument, unless it is an option.
            if (inlineValue)
                line.findText = *inlineValue;
            else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with('-'))
                line.findText = arguments[++i];
            if (!Platform::IsFindText(line.findText))
                return UsageError(N_("the text of --find must be one line of UTF-8 of at most %s bytes"),
                                  std::to_string(Platform::kMaxFindText));
            continue;
        }
        if (!takesValue && inlineValue)
            return UsageError(N_("option '%s' doesn't allow an argument"), name);
        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return UsageError(N_("option '%s' requires an argument"), name);
            }
            if (value.empty())
                return UsageError(N_("option '%s' requires a non-empty argument"), name);
        }

        if (name == "--help") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (name == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (name == "--desktop") {
            line.desktopStart = true;
        } else if (name == "--hidden") {
            line.hiddenStart = true;
        } else if (name == kOptionRun || name == "--list" || name == kOptionMatch) {
            if (line.action != CommandLine::Action::Dialog)
                return UsageError(kOneAction);
            if (name == kOptionMatch) {
                line.action = CommandLine::Action::Match;
                line.matchText = std::move(value);
            } else {
                line.action = name == kOptionRun ? CommandLine::Action::Run : CommandLine::Action::List;
                line.runName = std::move(value);
            }
        } else if (name == "--history" || name == kOptionRestore) {
            if (line.action != CommandLine::Action::Dialog)
                return UsageError(kOneAction);
            line.action = name == kOptionRestore ? CommandLine::Action::Restore : CommandLine::Action::History;
            if (name == kOptionRestore) {
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), line.restoreNumber);
                if (error != std::errc() || end != value.data() + value.size() || line.restoreNumber == 0)
                    return UsageError(N_("the number of --restore is that of a version --history lists: 1, 2, ..."));
            }
        } else if (name == kOptionAutostart) {
            if (line.action != CommandLine::Action::Dialog)
                return UsageError(kOneAction);
            if (value != "on" && value != "off")
                return UsageError(N_("the value of --autostart is on or off"));
            line.action = CommandLine::Action::Autostart;
            line.autostartOn = value == "on";
        } else if (name == kOptionFile) {
            if (fileGiven)
                return UsageError(N_("--file is given once"));
            fileGiven = true;
            line.listFile = std::move(value);
        } else {
            return UsageError(N_("unrecognized option '%s'"), argument);
        }
    }
    if (fileGiven && (line.action == CommandLine::Action::Dialog || line.action == CommandLine::Action::Find ||
                      line.action == CommandLine::Action::Autostart))
        return UsageError(N_("--file goes with --run, --list, --match, --history or --restore"));
    if (line.hiddenStart && line.action != CommandLine::Action::Dialog && line.action != CommandLine::Action::Find)
        return UsageError(N_("--hidden goes with a start of the window or --find"));
    return line;
}

std::string HelpText(std::string_view programName)
{
    std::string text;
    for (const char* usage : {" [--desktop] [--hidden]\n", " [--desktop] --find [TEXT]\n",
                              " [--desktop] [--file LIST] --run NAME\n", " [--desktop] [--file LIST] --list\n",
                              " [--desktop] [--file LIST] --match TEXT\n", " [--desktop] [--file LIST] --history\n",
                              " [--desktop] [--file LIST] --restore N\n", " --autostart on|off\n"})
        text.append(Tr(text.empty() ? N_("Usage: ") : N_("  or:  "))).append(programName).append(usage);
    return text.append(Tr(kHelpBody));
}

std::string VersionText(std::string_view programName)
{
    return std::string(programName) + " " QUILLRUN_VERSION "\n";
}

std::string TryHelpText(std::string_view programName)
{
    return FormatText(Tr("Try '%s --help' for more information.\n"), {programName});
}

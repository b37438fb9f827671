// SPDX-License-Identifier: MIT
// The program's entry. It reads the command line and looks for a running copy with plain POSIX calls; only a start
// that shows the window, or runs an entry through the desktop's shell, loads the Qt front end.
#include "app/CQuillrunApp.h"
#include "app/CommandLine.h"
#include "app/Installation.h"
#include "app/ListCommands.h"
#include "app/SignInStart.h"
#include "app/Texts.h"
#include "platform/posix/DesktopFolder.h"
#include "platform/posix/PosixInstanceRegistry.h"
#include "platform/posix/XdgAutostart.h"
#include "platform/qt/detail/FrontEnd.h"
#include "platform/qt/detail/ProgramLanguage.h"
#include "vorn/Path.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Print(std::FILE* stream, const std::string& text, int status)
{
    std::fputs(text.c_str(), stream);
    // Output that could not be written is a failure, as for any GNU program.
    return std::fflush(stream) == 0 && !std::ferror(stream) ? status : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    Platform::Detail::UseProgramLanguage();
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const CommandLine line = ParseCommandLine(arguments);
    const std::string name = Vorn::GetExecutableBaseName();
    switch (line.action) {
    case CommandLine::Action::Help:
        return Print(stdout, HelpText(name), 0);
    case CommandLine::Action::Version:
        return Print(stdout, VersionText(name), 0);
    case CommandLine::Action::UsageError:
        Print(stderr, name + ": " + line.error + '\n' + TryHelpText(name), kUsageErrorStatus);
        return kUsageErrorStatus;
    case CommandLine::Action::Autostart: {
        Platform::Posix::XdgAutostart autostart(kSignInArguments);
        const CommandOutcome outcome = SetSignInStart(autostart, line.autostartOn);
        return outcome.error.empty() ? outcome.status : Print(stderr, name + ": " + outcome.error, outcome.status);
    }
    default:
        break;
    }

    // A start from the desktop would otherwise keep the record and the logs in the home folder.
    std::string warning;
    if (line.desktopStart) {
        if (const auto entered = Platform::Posix::EnterOwnFolder(Platform::Posix::DesktopFolder()); !entered)
            warning = std::string(Tr(kMsgDesktopFolderUnusable)) + "\n" + entered.error;
    }

    KeepCrashDumpsInTheLogFolder();

    // The list's commands run without a window and never reach a running copy.
    if (line.action == CommandLine::Action::List || line.action == CommandLine::Action::Run ||
        line.action == CommandLine::Action::Match || line.action == CommandLine::Action::History ||
        line.action == CommandLine::Action::Restore) {
        std::unique_ptr<Platform::IShell> shell;
        CUsage usage;
        CommandOutcome outcome;
        CListStore store;
        if (line.action == CommandLine::Action::List)
            outcome = ListNames(line.listFile);
        else if (line.action == CommandLine::Action::History)
            outcome = ListHistory(line.listFile, store);
        else if (line.action == CommandLine::Action::Restore)
            outcome = RestoreVersion(line.listFile, line.restoreNumber, store);
        else if (line.action == CommandLine::Action::Match)
            outcome = MatchNames(line.listFile, line.matchText, &usage);
        else
            outcome = RunNamed(
                line.listFile, line.runName,
                [&] {
                    shell = Platform::Detail::LoadQtShell(argc, argv);
                    return shell.get();
                },
                &usage);
        if (!warning.empty())
            Print(stderr, name + ": " + warning + '\n', 0);
        if (!outcome.error.empty())
            Print(stderr, name + ": " + outcome.error, 0);
        return Print(stdout, outcome.output, outcome.status);
    }

    std::optional<std::string> findText;
    if (line.action == CommandLine::Action::Find)
        findText = line.findText;
    Platform::PosixInstanceRegistry instances;
    if (HandOverToRunningCopy(instances, findText, line.hiddenStart && !findText))
        return 0;
    return Platform::Detail::RunQtDialog(argc, argv, instances, warning, findText, line.hiddenStart);
}

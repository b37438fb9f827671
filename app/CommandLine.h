// SPDX-License-Identifier: MIT
// The program's command line: what a start is asked to do, read GNU-style, and the texts of --help and --version.
#pragma once

#include "app/Texts.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct CommandLine {
    enum class Action {
        Dialog,     // the main dialog, or the hand-over to a running copy
        Help,       // --help: the usage on standard output
        Version,    // --version: the name and version on standard output
        Run,        // --run NAME: start one entry of the list and end
        List,       // --list: print the names of the list and end
        Find,       // --find [TEXT]: the quick window, of this start or of the copy that runs already
        Match,      // --match TEXT: print the names found for TEXT, best first, and end
        History,    // --history: print the kept versions of the list and what each held that it lacks
        Restore,    // --restore N: merge what kept version N held that the list lacks back into it
        Autostart,  // --autostart on|off: the start at sign-in turned on or off
        UsageError, // anything else: `error` says what, on standard error, exit status 2
    };

    Action action = Action::Dialog;
    // --desktop: started from the desktop entry, so the program works in a folder of its own.
    bool desktopStart = false;
    // --hidden: the window starts hidden in the tray (minimised where there is none), as a start at sign-in does.
    bool hiddenStart = false;
    bool autostartOn = false; // --autostart: on (true) or off
    std::string runName;      // --run
    std::string matchText;    // --match
    size_t restoreNumber = 0; // --restore, from 1
    std::string listFile; // --file: the list that --run, --list, --match, --history and --restore use instead of the
                          // record's
    std::string findText; // --find: the quick window's text; may be empty
    std::string error;    // for UsageError, one line without the program's name
};

// Shown, above the reason, when the folder of --desktop cannot be made or entered.
inline constexpr std::string_view kMsgDesktopFolderUnusable = N_("작업 폴더를 만들 수 없어 현재 폴더에서 실행합니다.");

// The exit status of a usage error, as GNU programs give it.
inline constexpr int kUsageErrorStatus = 2;

// Reads the arguments after the program's name. Options are read in order and --help or --version ends the
// reading; `--opt VALUE` and `--opt=VALUE` are the same; "--" ends the options and no operand is taken.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

std::string HelpText(std::string_view programName);
std::string VersionText(std::string_view programName);
// The line that follows a usage error on standard error.
std::string TryHelpText(std::string_view programName);

// SPDX-License-Identifier: MIT
#include "app/Installation.h"

std::string SignInCommandLine(std::string_view programPath)
{
    // Quoted, so that a path with spaces (Program Files) is one program; Windows paths hold no quotes.
    return '"' + std::string(programPath) + "\" " + std::string(kSignInArguments);
}

// SPDX-License-Identifier: MIT
// The start at sign-in of Windows: the program's value under the per-user Run key, the command line that starts it
// hidden in the notification area. A value of that name with another command line is the user's own and is left alone.
#pragma once

#include "platform/IAutostart.h"

#include <string>

namespace Platform {

class Win32RunKey : public IAutostart {
public:
    // The value `valueName` under HKEY_CURRENT_USER\`key`, holding `commandLine` while the start is on.
    Win32RunKey(std::string key, std::string valueName, std::string commandLine);

    AutostartState State() const override;
    AutostartResult Set(bool on) override;

private:
    std::wstring m_key;
    std::wstring m_valueName;
    std::wstring m_commandLine;
    std::string m_place; // the key and value as the user reads them
};

} // namespace Platform

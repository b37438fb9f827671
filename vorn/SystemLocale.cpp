// SPDX-License-Identifier: MIT
#include "vorn/SystemLocale.h"

#ifndef _WIN32
#include <locale.h>
#endif

namespace Vorn {

bool SystemHasLocale(const std::string& name)
{
#ifdef _WIN32
    (void)name;
    return true;
#else
    // A locale object of its own: the process's locale stays as it is.
    const locale_t locale = ::newlocale(LC_MESSAGES_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    ::freelocale(locale);
    return true;
#endif
}

} // namespace Vorn

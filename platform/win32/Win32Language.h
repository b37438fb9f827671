// SPDX-License-Identifier: MIT
// The program's language on Windows: the user's user-interface language, by which Windows chooses a program's
// resources, with the catalogs compiled into the executable as resources named by their language ("KO", "EN").
#pragma once

#include "app/Texts.h"
#include "platform/win32/Win32Api.h"

#include <string>

namespace Platform {

// Chooses the program's language (UseLanguage) from the user's user-interface language.
void UseUserInterfaceLanguage();

// The locale name of a language in the spelling of LANG ("ko_KR"); for a language Windows has no name of, the
// Korean or the English one by its primary language.
std::string LocaleNameOf(LANGID language);

// The catalogs that the executable carries.
CatalogSource ResourceCatalogs();

} // namespace Platform

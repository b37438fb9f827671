// SPDX-License-Identifier: MIT
#include "platform/qt/detail/ProgramLanguage.h"

#include "app/Texts.h"
#include "vorn/Path.h"
#include "vorn/SystemLocale.h"

#ifndef QUILLRUN_LOCALE_INSTALLED_DIR
#error "QUILLRUN_LOCALE_INSTALLED_DIR must name the catalogs' folder relative to the installed executable's"
#endif

namespace Platform::Detail {

void UseProgramLanguage()
{
    const std::string folder = Vorn::GetExecutableFolder();
    (void)UseLanguage(LanguageEnvironmentOfProcess(),
                      CatalogFolders({folder + "locale", folder + QUILLRUN_LOCALE_INSTALLED_DIR}),
                      Vorn::SystemHasLocale);
}

} // namespace Platform::Detail

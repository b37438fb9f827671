// SPDX-License-Identifier: MIT
#include "platform/win32/Win32Language.h"

#include "app/CCatalog.h"
#include "platform/win32/Win32Text.h"

#include <algorithm>
#include <cwctype>

namespace Platform {

void UseUserInterfaceLanguage()
{
    LanguageEnvironment environment;
    environment.lang = LocaleNameOf(GetUserDefaultUILanguage());
    // A user-interface language is always one the system has.
    (void)UseLanguage(environment, ResourceCatalogs(), [](const std::string&) { return true; });
}

std::string LocaleNameOf(LANGID language)
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 1) {
        std::string locale = Narrow(name);
        std::replace(locale.begin(), locale.end(), '-', '_');
        return locale;
    }
    return PRIMARYLANGID(language) == LANG_KOREAN ? "ko_KR" : "en_US";
}

CatalogSource ResourceCatalogs()
{
    return [](const std::string& name) -> std::optional<std::string> {
        std::wstring resource = Widen(name);
        std::transform(resource.begin(), resource.end(), resource.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC found = FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const auto* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        const DWORD size = found ? SizeofResource(module, found) : 0;
        if (!bytes || size == 0 || size > CCatalog::kMaxBytes)
            return std::nullopt;
        return std::string(bytes, size);
    };
}

} // namespace Platform

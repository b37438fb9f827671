// SPDX-License-Identifier: MIT
#include "app/Texts.h"

#include "app/CCatalog.h"
#include "vorn/RegularFile.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The catalogs in use, most wanted first.
struct ProgramCatalogs {
    std::vector<std::string> names;
    std::vector<CCatalog> catalogs;
};

ProgramCatalogs& Current()
{
    static ProgramCatalogs current;
    return current;
}

bool IsSourceLocale(std::string_view locale)
{
    return locale.empty() || locale == "C" || locale == "POSIX";
}

// A name that can stand as one folder's: letters, digits, '_', '-' and '@'.
bool IsCatalogName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '@';
    });
}

// "ll_CC.codeset@variant" as gettext tries it: with the territory and the variant, without each, the language last.
std::vector<std::string> VariantsOf(std::string_view locale)
{
    const size_t at = locale.find('@');
    const std::string_view variant = at == std::string_view::npos ? std::string_view() : locale.substr(at);
    std::string_view base = locale.substr(0, at);
    base = base.substr(0, base.find('.'));
    const std::string_view language = base.substr(0, base.find('_'));
    std::vector<std::string> names;
    for (const std::string_view part : {base, language}) {
        for (const std::string& name : {std::string(part) + std::string(variant), std::string(part)}) {
            if (IsCatalogName(name) && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

std::string LocaleOf(const LanguageEnvironment& environment)
{
    for (const std::string* value : {&environment.all, &environment.messages, &environment.lang}) {
        if (!value->empty())
            return *value;
    }
    return {};
}

// Loads each named catalog that loads into `into`; true when one did.
bool Load(const std::vector<std::string>& names, const CatalogSource& catalogs, ProgramCatalogs& into)
{
    bool loaded = false;
    for (const std::string& name : names) {
        std::optional<std::string> bytes = catalogs ? catalogs(name) : std::nullopt;
        CCatalog catalog;
        if (bytes && catalog.Load(std::move(*bytes))) {
            into.names.push_back(name);
            into.catalogs.push_back(std::move(catalog));
            loaded = true;
        }
    }
    return loaded;
}

} // namespace

LanguageEnvironment LanguageEnvironmentOfProcess()
{
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

CatalogSource CatalogFolders(std::vector<std::string> folders)
{
    return [folders = std::move(folders)](const std::string& name) -> std::optional<std::string> {
        if (!IsCatalogName(name))
            return std::nullopt;
        for (const std::string& folder : folders) {
            std::string bytes;
            if (Vorn::ReadRegularFile(folder + "/" + name + "/LC_MESSAGES/quillrun.mo", Vorn::LinkPolicy::Follow,
                                      CCatalog::kMaxBytes, bytes))
                return bytes;
        }
        return std::nullopt;
    };
}

std::vector<std::string> CatalogNames(const LanguageEnvironment& environment)
{
    const std::string locale = LocaleOf(environment);
    if (IsSourceLocale(locale))
        return {};
    std::vector<std::string> wanted;
    std::string_view list = environment.language.empty() ? std::string_view(locale) : environment.language;
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (entry.empty())
            continue;
        // gettext stops at the source language: the texts as they are.
        if (IsSourceLocale(entry))
            break;
        for (std::string& name : VariantsOf(entry)) {
            if (std::find(wanted.begin(), wanted.end(), name) == wanted.end())
                wanted.push_back(std::move(name));
        }
    }
    return wanted;
}

std::vector<std::string> UseLanguage(const LanguageEnvironment& environment, const CatalogSource& catalogs,
                                     const LocaleCheck& localeExists)
{
    ProgramCatalogs chosen;
    const std::string locale = LocaleOf(environment);
    if (!Load(CatalogNames(environment), catalogs, chosen) && !IsSourceLocale(locale)) {
        // No catalog for what was asked: the locale's own language, then English for a language the system knows
        // but the program has no catalog of. A locale the system lacks, a "C.UTF-8" and Korean whose catalog is
        // missing keep the source texts.
        LanguageEnvironment localeAlone = environment;
        localeAlone.language.clear();
        const std::vector<std::string> names =
            environment.language.empty() ? std::vector<std::string>() : CatalogNames(localeAlone);
        const std::vector<std::string> variants = VariantsOf(locale);
        const bool sourceLanguage =
            variants.empty() || IsSourceLocale(variants.back()) || variants.back() == kSourceLanguage;
        if (!Load(names, catalogs, chosen) && !sourceLanguage && localeExists && localeExists(locale))
            Load({"en"}, catalogs, chosen);
    }
    Current() = std::move(chosen);
    return Current().names;
}

std::string_view Tr(std::string_view id)
{
    for (const CCatalog& catalog : Current().catalogs) {
        if (const std::optional<std::string_view> text = catalog.Find(id))
            return *text;
    }
    return id;
}

std::string ProgramLanguage()
{
    const ProgramCatalogs& current = Current();
    return current.names.empty() ? std::string() : current.names.front();
}

std::vector<Placeholder> PlaceholdersOf(std::string_view pattern)
{
    std::vector<Placeholder> found;
    int next = 1;
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        if (pattern[i + 1] == '%' || pattern[i + 1] == 's') {
            found.push_back({i, i + 2, pattern[i + 1] == '%' ? 0 : next++});
            ++i;
            continue;
        }
        size_t digits = i + 1;
        int number = 0;
        while (digits < pattern.size() && pattern[digits] >= '0' && pattern[digits] <= '9' && number < 100)
            number = number * 10 + (pattern[digits++] - '0');
        if (digits > i + 1 && number > 0 && number < 100 && digits + 1 < pattern.size() && pattern[digits] == '$' &&
            pattern[digits + 1] == 's') {
            found.push_back({i, digits + 2, number});
            i = digits + 1;
        }
    }
    return found;
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    text.reserve(pattern.size());
    size_t done = 0;
    for (const Placeholder& placeholder : PlaceholdersOf(pattern)) {
        text.append(pattern.substr(done, placeholder.begin - done));
        if (placeholder.argument == 0)
            text.push_back('%');
        else if (static_cast<size_t>(placeholder.argument) <= arguments.size())
            text.append(arguments.begin()[placeholder.argument - 1]);
        done = placeholder.end;
    }
    return text.append(pattern.substr(done));
}

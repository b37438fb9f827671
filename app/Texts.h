// SPDX-License-Identifier: MIT
// The program's texts in the user's language. Every text the user sees is looked up by its own words, the message
// id (the texts of the code: Korean for the windows, English for the command line), in the catalogs of the language
// the environment asks for; where none of them has it, the text itself shows. Log lines are never looked up.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Marks a text as a message id where it is defined, for the catalogs' template (xgettext --keyword=N_): it is looked
// up with Tr where it is shown.
consteval std::string_view N_(std::string_view text)
{
    return text;
}

// The language of the windows' message ids: its catalog holds those texts as they stand.
inline constexpr std::string_view kSourceLanguage = "ko";

// What the environment says of the language, as gettext reads it.
struct LanguageEnvironment {
    std::string language; // LANGUAGE: a list of languages, by colons
    std::string all;      // LC_ALL
    std::string messages; // LC_MESSAGES
    std::string lang;     // LANG
};

// The variables of this process's environment.
LanguageEnvironment LanguageEnvironmentOfProcess();

// The bytes of the catalog of a language name ("ko", "de_AT"); none when there is none.
using CatalogSource = std::function<std::optional<std::string>(const std::string& name)>;
// The catalogs as gettext lays them out: <folder>/<name>/LC_MESSAGES/quillrun.mo, in the first folder that has one.
CatalogSource CatalogFolders(std::vector<std::string> folders);
// Whether the system has the locale that LANG and the like name ("de_DE.UTF-8").
using LocaleCheck = std::function<bool(const std::string& locale)>;

// The names of catalogs to try for `environment`, most wanted first, by gettext's rules: the locale is the first of
// LC_ALL, LC_MESSAGES and LANG that is set; "C" or "POSIX" (or none) gives none, and LANGUAGE is not read then;
// otherwise LANGUAGE's list where it is set, else the locale, each language as "ll_CC@variant", "ll_CC",
// "ll@variant", "ll" (the code set dropped) up to a "C" in the list. Names that could not be a folder's are left out.
std::vector<std::string> CatalogNames(const LanguageEnvironment& environment);

// Chooses the program's language and keeps its catalogs for Tr: the catalogs of CatalogNames that load, in order;
// where none does, the locale's own, when LANGUAGE named none; where the locale's language has none, is not the
// source language and the system has that locale, English ("en"); else none, and every text is its source text.
// Gives the names of the catalogs kept. Called before any other thread looks texts up.
std::vector<std::string> UseLanguage(const LanguageEnvironment& environment, const CatalogSource& catalogs,
                                     const LocaleCheck& localeExists);

// The text for `id` in the program's language.
std::string_view Tr(std::string_view id);

// The language the texts are in: the first kept catalog's name ("ko", "en", "de_AT"); empty for the source texts.
std::string ProgramLanguage();

// A placeholder of a pattern: its bytes [begin, end) and the argument it stands for, counted from 1: "%s" takes the
// next one, "%2$s" the second; 0 for "%%", which stands for a '%'. Anything else after a '%' is no placeholder.
struct Placeholder {
    size_t begin;
    size_t end;
    int argument;
};
std::vector<Placeholder> PlaceholdersOf(std::string_view pattern);

// `pattern` with its placeholders replaced by `arguments`. A placeholder without its argument gives nothing.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> arguments);

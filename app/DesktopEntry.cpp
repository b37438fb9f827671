// SPDX-License-Identifier: MIT
#include "app/DesktopEntry.h"
#include "app/Texts.h"

#include "config/DesktopEntryGroup.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"
#include "vorn/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace {

// The reasons a desktop entry is refused, as the user reads them.
constexpr std::string_view kMsgNoGroup = N_("[Desktop Entry] 그룹이 없습니다.");
constexpr std::string_view kMsgNotText = N_("텍스트 파일이 아닙니다.");
constexpr std::string_view kMsgNoType = N_("Type 키가 없습니다.");
constexpr std::string_view kMsgWrongType = N_("응용 프로그램(Type=Application)이나 링크(Type=Link) 항목이 아닙니다.");
constexpr std::string_view kMsgNoName = N_("Name 키가 없습니다.");
constexpr std::string_view kMsgNoExec = N_("Exec 키가 없습니다.");
constexpr std::string_view kMsgNoProgram = N_("Exec 키에 프로그램이 없습니다.");
constexpr std::string_view kMsgNoUrl = N_("URL 키가 없습니다.");
constexpr std::string_view kMsgUnbalancedQuote = N_("Exec 키의 따옴표가 닫히지 않았습니다.");
constexpr std::string_view kMsgUnknownCode = N_("Exec 키에 알 수 없는 필드 코드가 있습니다.");
constexpr std::string_view kMsgTooLarge = N_("파일이 너무 큽니다. 바탕 화면 항목은 64 KiB까지 읽습니다.");
constexpr std::string_view kMsgTrailingBackslash = N_("Exec 키가 백슬래시(\\)로 끝납니다.");

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The escapes of a string value: \s, \n, \t, \r and \\. Any other backslash stays for the Exec key's quoting.
std::string Unescaped(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 >= value.size()) {
            text += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            text += value.substr(i, 2);
            break;
        }
        ++i;
    }
    return text;
}

using Keys = Config::DesktopEntryKeys;

// The keys a localestring is looked up under, best match first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang, and the plain key.
std::vector<std::string> LocalizedKeys(std::string_view key, std::string_view locale)
{
    std::vector<std::string> names;
    const size_t dot = locale.find('.');
    const size_t at = locale.find('@');
    const std::string_view modifier = at == std::string_view::npos ? std::string_view() : locale.substr(at + 1);
    locale = locale.substr(0, std::min(dot, at));
    if (!locale.empty() && locale != "C" && locale != "POSIX") {
        const size_t underscore = locale.find('_');
        const std::string_view lang = locale.substr(0, underscore);
        const auto add = [&](std::string_view suffix) {
            names.push_back(std::string(key) + "[" + std::string(suffix) + "]");
        };
        if (underscore != std::string_view::npos) {
            if (!modifier.empty())
                add(std::string(locale) + "@" + std::string(modifier));
            add(locale);
        }
        if (!modifier.empty())
            add(std::string(lang) + "@" + std::string(modifier));
        add(lang);
    }
    names.emplace_back(key);
    return names;
}

const std::string* Lookup(const Keys& keys, std::string_view key)
{
    const auto found = keys.find(key);
    return found == keys.end() ? nullptr : &found->second;
}

// The value of a localestring key in the language `locale` names best; null when the key is missing.
const std::string* LookupLocalized(const Keys& keys, std::string_view key, std::string_view locale)
{
    for (const std::string& localized : LocalizedKeys(key, locale)) {
        if (const std::string* value = Lookup(keys, localized))
            return value;
    }
    return nullptr;
}

// What the field codes other than the file and URL ones stand for. No files or URLs are given to a shortcut when
// it is read, so those codes, and the deprecated ones, expand to nothing.
struct FieldValues {
    std::string_view name;
    // Empty when the entry has no icon: an empty Icon key names none.
    std::string_view icon;
    // Empty when the entry was read from no file.
    std::string_view location;
};

// The words a field code expands to, as freedesktop.org's table of field codes has them; false for a code it
// does not list.
bool ExpandFieldCode(char code, const FieldValues& values, std::vector<std::string_view>& words)
{
    words.clear();
    switch (code) {
    case '%':
        words.push_back("%");
        return true;
    case 'c':
        words.push_back(values.name);
        return true;
    case 'i':
        if (!values.icon.empty()) {
            words.push_back("--icon");
            words.push_back(values.icon);
        }
        return true;
    case 'k':
        if (!values.location.empty())
            words.push_back(values.location);
        return true;
    default:
        return std::string_view("fFuUdDnNvm").find(code) != std::string_view::npos;
    }
}

// The arguments of an Exec value whose string escapes are undone. The quoting is the shell's, as the desktops read
// it, since lines in the wild use all of it: single quotes, double quotes (in which a backslash takes the next ",
// `, $, \ or newline), a backslash outside quotes taking the next character (a backslash and newline there are a
// line continuation), and a # at the start or after a space or newline beginning a comment. A field code counts
// wherever it stands, in quotes too, and its words are never read again: the first joins the text before it, the last
// the text after it. An argument that held nothing but field codes that gave nothing is none.
bool SplitExec(std::string_view exec, const FieldValues& values, std::vector<std::string>& arguments,
               std::string& error)
{
    enum class Quote { None, Single, Double };
    Quote quote = Quote::None;
    bool quoteHadCode = false;
    std::string argument;
    bool hasArgument = false;
    std::vector<std::string_view> words;
    const auto append = [&](std::string_view text) {
        argument += text;
        hasArgument = true;
    };
    const auto endArgument = [&] {
        if (hasArgument)
            arguments.push_back(std::move(argument));
        argument.clear();
        hasArgument = false;
    };

    size_t i = 0;
    const size_t size = exec.size();
    while (i < size) {
        const char c = exec[i];
        const char next = i + 1 < size ? exec[i + 1] : '\0';
        if (c == '%') {
            if (!ExpandFieldCode(next, values, words)) {
                error = kMsgUnknownCode;
                return false;
            }
            for (size_t w = 0; w < words.size(); ++w) {
                if (w > 0)
                    endArgument();
                append(words[w]);
            }
            quoteHadCode = true;
            i += 2;
            continue;
        }
        if (quote != Quote::None) {
            if (c == (quote == Quote::Single ? '\'' : '"')) {
                // Quotes that held only field codes are those codes alone: "%u" goes as %u does.
                if (!quoteHadCode)
                    hasArgument = true;
                quote = Quote::None;
                ++i;
            } else if (quote == Quote::Double && c == '\\' &&
                       std::string_view("\"`$\\\n").find(next) != std::string_view::npos) {
                // Unlike the shell's, the desktop's backslash and newline in double quotes give the newline.
                append(std::string_view(&next, 1));
                i += 2;
            } else {
                append(std::string_view(&c, 1));
                ++i;
            }
            continue;
        }
        if (IsBlank(c)) {
            endArgument();
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c == '"' ? Quote::Double : Quote::Single;
            quoteHadCode = false;
            ++i;
        } else if (c == '\\') {
            if (i + 1 == size) {
                error = kMsgTrailingBackslash;
                return false;
            }
            // Before a field code the backslash goes, as the desktop expands the code first.
            if (next != '\n' && next != '%')
                append(std::string_view(&next, 1));
            i += next == '%' ? 1 : 2;
        } else if (c == '#' && (i == 0 || exec[i - 1] == ' ' || exec[i - 1] == '\n')) {
            i = std::min(exec.find('\n', i), size);
        } else {
            append(std::string_view(&c, 1));
            ++i;
        }
    }
    if (quote != Quote::None) {
        error = kMsgUnbalancedQuote;
        return false;
    }
    endArgument();
    return true;
}

DesktopEntryResult Refused(std::string_view reason)
{
    DesktopEntryResult result;
    result.error = reason;
    return result;
}

bool NeedsQuotes(std::string_view argument)
{
    if (argument.empty())
        return true;
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos || byte >= 0x80;
        if (!plain)
            return true;
    }
    return false;
}

} // namespace

DesktopEntryResult ParseDesktopEntry(std::string_view text, std::string_view locale, std::string_view location)
{
    if (text.find('\0') != std::string_view::npos)
        return Refused(kMsgNotText);
    Keys keys;
    if (!Config::ReadDesktopEntryGroup(text, keys))
        return Refused(kMsgNoGroup);

    const std::string* type = Lookup(keys, "Type");
    if (!type)
        return Refused(kMsgNoType);
    const std::string kind = Unescaped(*type);
    if (kind != "Application" && kind != "Link")
        return Refused(kMsgWrongType);

    const std::string* name = LookupLocalized(keys, "Name", locale);
    if (!name)
        return Refused(kMsgNoName);

    DesktopEntryResult result;
    result.entry.name = Unescaped(*name);
    if (kind == "Link") {
        const std::string* url = Lookup(keys, "URL");
        if (!url || url->empty())
            return Refused(kMsgNoUrl);
        result.entry.program = Unescaped(*url);
        result.entry.link = true;
        return result;
    }

    const std::string* exec = Lookup(keys, "Exec");
    if (!exec)
        return Refused(kMsgNoExec);
    const std::string* icon = LookupLocalized(keys, "Icon", locale);
    const std::string iconName = icon ? Unescaped(*icon) : std::string();
    const FieldValues values{result.entry.name, iconName, location};
    std::vector<std::string> arguments;
    std::string error;
    if (!SplitExec(Unescaped(*exec), values, arguments, error))
        return Refused(error);
    if (arguments.empty() || arguments.front().empty())
        return Refused(kMsgNoProgram);
    result.entry.program = arguments.front();
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (i > 1)
            result.entry.parameters += ' ';
        result.entry.parameters += QuoteArgument(arguments[i]);
    }
    if (const std::string* folder = Lookup(keys, "Path"))
        result.entry.folder = Unescaped(*folder);
    return result;
}

std::string MessagesLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

DesktopEntryResult ReadDesktopEntry(const std::string& path)
{
    std::string text;
    if (!Vorn::ReadRegularFile(path, Vorn::LinkPolicy::Follow, kMaxDesktopEntrySize, text)) {
        const int error = errno;
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(Vorn::FileSystemPath(path), sizeError);
        if (!sizeError && size > kMaxDesktopEntrySize)
            return Refused(kMsgTooLarge);
        return Refused(Vorn::SystemErrorText(error));
    }
    DesktopEntryResult result = ParseDesktopEntry(text, MessagesLocale(), Vorn::AbsolutePath(path));
#ifndef _WIN32
    if (result.error.empty() && !result.entry.link && result.entry.program.find('/') == std::string::npos) {
        std::string found = Vorn::FindProgram(result.entry.program);
        if (!found.empty())
            result.entry.program = std::move(found);
    }
#endif
    return result;
}

bool IsDesktopEntryFile(const std::string& path)
{
#ifdef _WIN32
    (void)path;
    return false;
#else
    constexpr std::string_view kExtension = ".desktop";
    std::error_code error;
    return path.ends_with(kExtension) && std::filesystem::is_regular_file(Vorn::FileSystemPath(path), error);
#endif
}

std::string QuoteArgument(std::string_view argument)
{
    if (!NeedsQuotes(argument))
        return std::string(argument);
    // Nothing is special inside single quotes; a single quote itself closes them, is escaped, and they reopen.
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

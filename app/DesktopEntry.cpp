// SPDX-License-Identifier: MIT
#include "app/DesktopEntry.h"
#include "app/Texts.h"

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

constexpr std::string_view kGroup = "Desktop Entry";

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
constexpr std::string_view kMsgCodeInQuotes = N_("Exec 키의 따옴표 안에 필드 코드가 있습니다.");
constexpr std::string_view kMsgUnknownCode = N_("Exec 키에 알 수 없는 필드 코드가 있습니다.");
constexpr std::string_view kMsgTooLarge = N_("파일이 너무 큽니다. 바탕 화면 항목은 64 KiB까지 읽습니다.");

// The field codes a launcher expands from the files or URLs it is given, the icon, the name and the entry's own
// location; the deprecated ones are dropped as well. Nothing is given here, so each expands to nothing.
constexpr std::string_view kFieldCodes = "fFuUickdDnNvm";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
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

using Keys = std::map<std::string, std::string, std::less<>>;

// The keys of the [Desktop Entry] group as written; false when the text has no such group.
bool ReadGroup(std::string_view text, Keys& keys)
{
    bool found = false;
    bool inGroup = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A group of the same name again is not the entry's: only the first one counts.
            inGroup = !found && line == "[" + std::string(kGroup) + "]";
            found = found || inGroup;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        // The first value of a key counts; a repeated key is the file's fault, not a reason to refuse it.
        keys.emplace(std::string(Trimmed(line.substr(0, equals))), std::string(Trimmed(line.substr(equals + 1))));
    }
    return found;
}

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

// The arguments of an Exec value whose string escapes are undone: double quotes group, a backslash in them takes
// the next ", `, $ or \ literally. Field codes are dropped, with the arguments that held nothing else; %% is a %.
bool SplitExec(std::string_view exec, std::vector<std::string>& arguments, std::string& error)
{
    size_t i = 0;
    const size_t size = exec.size();
    while (i < size) {
        if (IsBlank(exec[i])) {
            ++i;
            continue;
        }
        std::string argument;
        bool quoted = false;
        bool hadCode = false;
        while (i < size && !IsBlank(exec[i])) {
            const char c = exec[i];
            if (c == '"') {
                quoted = true;
                for (++i;; ++i) {
                    if (i >= size) {
                        error = kMsgUnbalancedQuote;
                        return false;
                    }
                    const char d = exec[i];
                    const char next = i + 1 < size ? exec[i + 1] : '\0';
                    if (d == '"')
                        break;
                    if (d == '\\' && (next == '"' || next == '`' || next == '$' || next == '\\')) {
                        argument += next;
                        ++i;
                    } else if (d == '%') {
                        if (next != '%') {
                            error = kMsgCodeInQuotes;
                            return false;
                        }
                        argument += '%';
                        ++i;
                    } else {
                        argument += d;
                    }
                }
                ++i;
            } else if (c == '%') {
                const char next = i + 1 < size ? exec[i + 1] : '\0';
                if (next == '%') {
                    argument += '%';
                } else if (next != '\0' && kFieldCodes.find(next) != std::string_view::npos) {
                    hadCode = true;
                } else {
                    error = kMsgUnknownCode;
                    return false;
                }
                i += 2;
            } else {
                argument += c;
                ++i;
            }
        }
        if (!argument.empty() || quoted || !hadCode)
            arguments.push_back(std::move(argument));
    }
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

DesktopEntryResult ParseDesktopEntry(std::string_view text, std::string_view locale)
{
    if (text.find('\0') != std::string_view::npos)
        return Refused(kMsgNotText);
    Keys keys;
    if (!ReadGroup(text, keys))
        return Refused(kMsgNoGroup);

    const std::string* type = Lookup(keys, "Type");
    if (!type)
        return Refused(kMsgNoType);
    const std::string kind = Unescaped(*type);
    if (kind != "Application" && kind != "Link")
        return Refused(kMsgWrongType);

    const std::string* name = nullptr;
    for (const std::string& key : LocalizedKeys("Name", locale)) {
        if ((name = Lookup(keys, key)))
            break;
    }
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
    std::vector<std::string> arguments;
    std::string error;
    if (!SplitExec(Unescaped(*exec), arguments, error))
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
    DesktopEntryResult result = ParseDesktopEntry(text, MessagesLocale());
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

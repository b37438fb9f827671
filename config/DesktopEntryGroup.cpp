// SPDX-License-Identifier: MIT
#include "config/DesktopEntryGroup.h"

namespace Config {

namespace {

constexpr std::string_view kGroupLine = "[Desktop Entry]";

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool ReadDesktopEntryGroup(std::string_view text, DesktopEntryKeys& keys)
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
            inGroup = !found && line == kGroupLine;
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

} // namespace Config

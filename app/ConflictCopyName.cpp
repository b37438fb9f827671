// SPDX-License-Identifier: MIT
#include "app/ConflictCopyName.h"

#include <algorithm>

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Takes `prefix` off the front of `text`; false, `text` untouched, when it does not start so.
bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Takes the text off the front of `text` that `shape` describes, where '9' stands for a digit and any other
// character for itself.
bool TakeShape(std::string_view& text, std::string_view shape)
{
    if (text.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9' ? !IsDigit(text[i]) : text[i] != shape[i])
            return false;
    }
    text.remove_prefix(shape.size());
    return true;
}

// Syncthing's short device id: upper-case letters and digits.
bool IsDeviceId(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || IsDigit(c); });
}

// What follows NAME in each client's copy, before the extension.
bool IsConflictMark(std::string_view mark)
{
    std::string_view rest = mark;
    if (TakePrefix(rest, ".sync-conflict-") && TakeShape(rest, "99999999-999999-"))
        return IsDeviceId(rest);
    rest = mark;
    if (TakePrefix(rest, " (conflicted copy ") && TakeShape(rest, "9999-99-99 999999)"))
        return rest.empty();
    rest = mark;
    // Dropbox names the machine or the user first ("Jo's", "DESKTOP-1"): some text, then the fixed words.
    constexpr std::string_view kDropboxEnd = " conflicted copy 9999-99-99)";
    if (TakePrefix(rest, " (") && rest.size() > kDropboxEnd.size()) {
        std::string_view end = rest.substr(rest.size() - kDropboxEnd.size());
        return TakeShape(end, kDropboxEnd) && rest.find_first_not_of(' ') < rest.size() - kDropboxEnd.size();
    }
    return false;
}

} // namespace

bool IsConflictCopyName(std::string_view fileName, std::string_view candidate)
{
    const size_t dot = fileName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::string_view extension = stem.size() == fileName.size() ? std::string_view() : fileName.substr(dot);
    if (stem.empty() || candidate.size() <= fileName.size() || !candidate.starts_with(stem))
        return false;
    const std::string_view tail = candidate.substr(candidate.size() - extension.size());
    if (!std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); }))
        return false;
    return IsConflictMark(candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size()));
}

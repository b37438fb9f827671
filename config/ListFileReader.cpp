// SPDX-License-Identifier: MIT
#include "config/ListFileReader.h"

#include "config/CodePage.h"
#include "config/detail/ListFileText.h"
#include "config/detail/PlainPrefix.h"
#include "vorn/XmlText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <tinyxml.h>

namespace Config {

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The encoding named by the XML declaration at the start of `bytes`; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 5) != "<?xml")
        return {};
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return {};
    const size_t open = declaration.find_first_of("\"'", key);
    if (open == std::string_view::npos)
        return {};
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return {};
    return Lower(declaration.substr(open + 1, close - open - 1));
}

// A value the program can hold and write back unchanged, and the Windows program too. The first test spares
// counting a value that is past the bound in any code page.
bool AcceptableValue(const std::string& value)
{
    return value.size() <= kMaxValueUtf8Size && IsValidUtf8(value) && Cp949FieldSize(value) <= kMaxValueSize;
}

bool Acceptable(const ListFileEntry& entry)
{
    return AcceptableValue(entry.Path) && AcceptableValue(entry.Folder) && AcceptableValue(entry.Name) &&
           AcceptableValue(entry.Parameter);
}

// How the values' bytes are taken: as UTF-8, or as CP949 made UTF-8 value by value.
enum class ValueBytes { Utf8, Cp949 };

// Reads the one layout the writer gives a list, front to back, and stops at anything else. Outside its values the
// layout is ASCII, the same in both encodings. From CP949 each run of a value between the bytes that end runs
// (" & < NUL) is made UTF-8 by itself: a run that is not whole CP949 characters stops the reading, so a file read
// this way is read as the whole file made UTF-8 would be.
template <ValueBytes kBytes> class OwnLayoutReader {
public:
    explicit OwnLayoutReader(std::string_view text) : m_rest(text) {}

    std::optional<std::vector<ListFileEntry>> Read()
    {
        if (!Take("<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ShortCutList>\r\n"))
            return std::nullopt;
        std::vector<ListFileEntry> entries;
        // Room for as many entries as the text can hold, up to the cap: the pages of room no entry takes are never
        // touched.
        entries.reserve(std::min(kMaxListEntries, m_rest.size() / kShortestLine + 1));
        while (!Take("</ShortCutList>\r\n")) {
            if (entries.size() == kMaxListEntries)
                return std::nullopt;
            ListFileEntry& entry = entries.emplace_back();
            if (!Take("\t<ShortCut Path = \"") || !Value(entry.Path) || !Take("\" Folder = \"") ||
                !Value(entry.Folder) || !Take("\" Name = \"") || !Value(entry.Name) || !Take("\" Parameter = \"") ||
                !Value(entry.Parameter) || !Take("\"/>\r\n"))
                return std::nullopt;
        }
        // Nothing follows the last line end.
        if (!m_rest.empty())
            return std::nullopt;
        return entries;
    }

private:
    bool Take(std::string_view expected)
    {
        if (!m_rest.starts_with(expected))
            return false;
        m_rest.remove_prefix(expected.size());
        return true;
    }

    // An attribute value up to its closing quote, with the three entities the writer writes; false at anything
    // else the writer does not write: another entity or reference, a '<', a NUL, or the end of the text.
    bool Value(std::string& value)
    {
        for (;;) {
            const size_t plain = detail::PlainPrefix<detail::PlainUntil::MarkupOrNul>(m_rest);
            if (!Append(value, m_rest.substr(0, plain)))
                return false;
            m_rest.remove_prefix(plain);
            if (m_rest.empty())
                return false;
            if (m_rest.front() == '"')
                return true;
            if (Take("&amp;"))
                value.push_back('&');
            else if (Take("&lt;"))
                value.push_back('<');
            else if (Take("&quot;"))
                value.push_back('"');
            else
                return false;
        }
    }

    static bool Append(std::string& value, std::string_view run)
    {
        if constexpr (kBytes == ValueBytes::Cp949)
            return AppendCp949AsUtf8(value, run);
        value.append(run);
        return true;
    }

    // The line of an entry with four empty values.
    static constexpr size_t kShortestLine =
        sizeof "\t<ShortCut Path = \"\" Folder = \"\" Name = \"\" Parameter = \"\"/>\r\n" - 1;

    std::string_view m_rest;
};

} // namespace

namespace detail {

std::optional<std::string> AsUtf8(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        return IsValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    }
    const std::string encoding = DeclaredEncoding(bytes);
    if (encoding == "utf-8" || encoding == "utf8" || (encoding.empty() && IsValidUtf8(bytes)))
        return IsValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    return Cp949ToUtf8(bytes);
}

std::optional<std::vector<ListFileEntry>> ReadOwnLayout(std::string_view text)
{
    return OwnLayoutReader<ValueBytes::Utf8>(text).Read();
}

std::optional<std::vector<ListFileEntry>> ReadOwnLayoutCp949(std::string_view bytes)
{
    return OwnLayoutReader<ValueBytes::Cp949>(bytes).Read();
}

ListFileStatus ParseXml(const std::string& text, std::vector<ListFileEntry>& entries)
{
    entries.clear();
    if (!Vorn::FitsXmlLimits(text.c_str(), kListFileXmlLimits, Vorn::XmlEncoding::Utf8))
        return ListFileStatus::Unreadable;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return ListFileStatus::NotXml;
    const TiXmlElement* root = document.FirstChildElement("ShortCutList");
    if (!root)
        return ListFileStatus::NoRoot;

    // From the first ShortCut on, every element of the root counts, whatever its name.
    for (const TiXmlElement* element = root->FirstChildElement("ShortCut"); element;
         element = element->NextSiblingElement()) {
        entries.push_back({Vorn::GetAttributeText(*element, "Path"), Vorn::GetAttributeText(*element, "Folder"),
                           Vorn::GetAttributeText(*element, "Name"), Vorn::GetAttributeText(*element, "Parameter")});
    }
    return ListFileStatus::Done;
}

} // namespace detail

ListFileStatus ParseListFile(const std::string& bytes, std::vector<ListFileEntry>& entries)
{
    entries.clear();
    if (bytes.empty() || bytes.size() > kMaxListFileSize)
        return ListFileStatus::Unreadable;
    // The program's own files are read straight, from their bytes; the parser takes every other file, made UTF-8
    // whole first.
    ListFileStatus status = ListFileStatus::Done;
    if (std::optional<std::vector<ListFileEntry>> own = detail::ReadOwnLayoutCp949(bytes)) {
        entries = std::move(*own);
    } else {
        const std::optional<std::string> text = detail::AsUtf8(bytes);
        if (!text)
            return ListFileStatus::NotXml;
        if (std::optional<std::vector<ListFileEntry>> ownUtf8 = detail::ReadOwnLayout(*text))
            entries = std::move(*ownUtf8);
        else
            status = detail::ParseXml(*text, entries);
    }
    if (status == ListFileStatus::Done && !std::all_of(entries.begin(), entries.end(), Acceptable)) {
        entries.clear();
        return ListFileStatus::BadValue;
    }
    return status;
}

} // namespace Config

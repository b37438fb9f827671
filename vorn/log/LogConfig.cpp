// SPDX-License-Identifier: MIT
#include "vorn/log/LogConfig.h"

#include "vorn/RegularFile.h"
#include "vorn/XmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <tinyxml.h>

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <windows.h>
#endif

namespace Vorn {

namespace {

// The text as TinyXML's LoadFile gives it to the parser: CR LF and a lone CR become LF, and it ends at the first
// NUL.
std::string WithLineFeeds(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size() && bytes[i]; ++i) {
        if (bytes[i] != '\r') {
            text.push_back(bytes[i]);
            continue;
        }
        text.push_back('\n');
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    return text;
}

#ifdef _WIN32

// The code page that the configuration's declaration names, as the Windows program's files name CP949; a file in
// UTF-8 has a byte-order mark or says so, and a file that names none is in the system's ANSI code page.
unsigned DeclaredCodePage(const std::string& bytes, const TiXmlDocument& document)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return CP_UTF8;
    const TiXmlNode* first = document.FirstChild();
    const TiXmlDeclaration* declaration = first ? first->ToDeclaration() : nullptr;
    std::string encoding = declaration ? declaration->Encoding() : "";
    std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (encoding == "utf-8" || encoding == "utf8")
        return CP_UTF8;
    for (const char* korean : {"euc-kr", "cp949", "ks_c_5601-1987", "windows-949", "uhc"}) {
        if (encoding == korean)
            return 949;
    }
    return CP_ACP;
}

// The folder in the program's UTF-8; none when it is not valid in the file's code page.
std::optional<std::string> FolderAsUtf8(const std::string& folder, const std::string& bytes,
                                        const TiXmlDocument& document)
{
    return _private::CodePageToUtf8(folder, DeclaredCodePage(bytes, document));
}

#else

// A path is its own bytes.
std::optional<std::string> FolderAsUtf8(const std::string& folder, const std::string&, const TiXmlDocument&)
{
    return folder;
}

#endif

} // namespace

std::string ReadLogConfig()
{
    // Read here rather than by the parser's LoadFile: the text it parses is the one that was checked, and a FIFO
    // or a device at the name cannot hold up the first log call.
    std::string bytes;
    if (!ReadRegularFile(kLogConfigPath, LinkPolicy::Follow, kMaxLogConfigSize, bytes))
        return kDefaultLogFolder;
    const std::string text = WithLineFeeds(bytes);
    if (!FitsXmlLimits(text.c_str(), kLogConfigXmlLimits, XmlEncoding::Default))
        return kDefaultLogFolder;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error())
        return kDefaultLogFolder;
    const TiXmlElement* config = document.FirstChildElement("LogConfig");
    const TiXmlElement* log = config ? config->FirstChildElement("Log") : nullptr;
    if (!log)
        return kDefaultLogFolder;
    const std::optional<std::string> folder = FolderAsUtf8(GetAttributeText(*log, "Path"), bytes, document);
    return !folder || folder->empty() ? kDefaultLogFolder : *folder;
}

} // namespace Vorn

// SPDX-License-Identifier: MIT
#include "vorn/log/LogConfig.h"

#include "vorn/RegularFile.h"
#include "vorn/XmlText.h"

#include <cstdio>
#include <tinyxml.h>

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
    const std::string folder = GetAttributeText(*log, "Path");
    return folder.empty() ? kDefaultLogFolder : folder;
}

} // namespace Vorn

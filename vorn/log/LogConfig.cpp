// SPDX-License-Identifier: MIT
#include "vorn/log/LogConfig.h"

#include "vorn/RegularFile.h"
#include "vorn/XmlText.h"

#include <cstdio>
#include <tinyxml.h>

namespace Vorn {

std::string ReadLogConfig()
{
    // Opened here rather than by TinyXML, so that a FIFO or a device at the name cannot hold up the first log call.
    std::FILE* file = OpenRegularFileStream(kLogConfigPath, LinkPolicy::Follow);
    if (!file)
        return kDefaultLogFolder;
    TiXmlDocument document;
    const bool loaded = document.LoadFile(file);
    std::fclose(file);
    if (!loaded)
        return kDefaultLogFolder;
    const TiXmlElement* config = document.FirstChildElement("LogConfig");
    const TiXmlElement* log = config ? config->FirstChildElement("Log") : nullptr;
    if (!log)
        return kDefaultLogFolder;
    const std::string folder = GetAttributeText(*log, "Path");
    return folder.empty() ? kDefaultLogFolder : folder;
}

} // namespace Vorn

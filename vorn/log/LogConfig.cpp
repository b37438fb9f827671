// SPDX-License-Identifier: MIT
#include "vorn/log/LogConfig.h"

#include "vorn/XmlText.h"

#include <tinyxml.h>

namespace Vorn {

std::string ReadLogConfig()
{
    TiXmlDocument document(kLogConfigPath);
    if (!document.LoadFile())
        return kDefaultLogFolder;
    const TiXmlElement* config = document.FirstChildElement("LogConfig");
    const TiXmlElement* log = config ? config->FirstChildElement("Log") : nullptr;
    if (!log)
        return kDefaultLogFolder;
    const std::string folder = GetAttributeText(*log, "Path");
    return folder.empty() ? kDefaultLogFolder : folder;
}

} // namespace Vorn

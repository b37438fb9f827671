// SPDX-License-Identifier: MIT
#include "config/CXmlWriter.h"

#include "config/CodePage.h"
#include "config/ListFileReader.h"

#include <algorithm>
#include <mutex>

namespace Config {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>";
constexpr const char* kLineEnd = "\r\n";

// The buffer of the last save, kept for the next one: a list is saved again after every change, and for a long
// list, filling fresh memory costs more than all the rest of the save.
std::mutex g_spareLock;
std::string g_spareBuffer;

} // namespace

CXmlWriter::~CXmlWriter()
{
    (void)Close();
}

bool CXmlWriter::Open(const std::string& path, const std::string& rootName)
{
    if (!m_file.Open(path))
        return false;
    m_open = true;
    m_rootName = rootName;
    {
        std::lock_guard lock(g_spareLock);
        m_buffer.swap(g_spareBuffer);
    }
    m_buffer.clear();
    // A list is mostly saved over its previous version, of about its size: room for that from the start spares
    // the copies of a growing buffer. No more than the largest list file the reader takes, whatever was there.
    const size_t replaced = std::min(m_file.ReplacedSize(), kMaxListFileSize);
    m_buffer.reserve(replaced + replaced / 8);
    m_buffer.append(kDeclaration).append(kLineEnd);
    StartElement(rootName);
    return true;
}

void CXmlWriter::Indent(int levels)
{
    m_buffer.append(static_cast<size_t>(levels > 0 ? levels : 0), '\t');
}

void CXmlWriter::StartElement(std::string_view name)
{
    Indent(m_depth);
    m_buffer.append("<");
    AppendText(name);
    m_buffer.append(">").append(kLineEnd);
    ++m_depth;
}

void CXmlWriter::EndElement(std::string_view name)
{
    --m_depth;
    Indent(m_depth);
    m_buffer.append("</");
    AppendText(name);
    m_buffer.append(">").append(kLineEnd);
}

void CXmlWriter::StartEmptyElement(std::string_view name)
{
    Indent(m_depth);
    m_buffer.append("<");
    AppendText(name);
}

void CXmlWriter::WriteAttribute(std::string_view name, const char* value)
{
    m_buffer.push_back(' ');
    AppendText(name);
    m_buffer.append(" = \"");
    AppendEscapedCp949(m_buffer, value);
    m_buffer.push_back('"');
}

void CXmlWriter::EndEmptyElement()
{
    m_buffer.append("/>").append(kLineEnd);
}

bool CXmlWriter::Close()
{
    if (!m_open)
        return true;
    m_open = false;
    EndElement(m_rootName);
    // Nothing follows the last line end.
    const bool committed = m_file.Commit(m_buffer);
    m_buffer.clear();
    {
        std::lock_guard lock(g_spareLock);
        if (m_buffer.capacity() > g_spareBuffer.capacity())
            g_spareBuffer.swap(m_buffer);
    }
    return committed;
}

} // namespace Config

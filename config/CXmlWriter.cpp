// SPDX-License-Identifier: MIT
#include "config/CXmlWriter.h"

#include "config/CodePage.h"
#include "config/ListFileReader.h"
#include "config/detail/XmlEscape.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Config {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>";
constexpr std::string_view kLineEnd = "\r\n";

char* Copy(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The document of the last save, kept for the next one: a list is saved again after every change, and for a long
// list, filling fresh memory costs more than all the rest of the save.
struct SpareText {
    std::mutex lock;
    std::unique_ptr<char[]> text;
    size_t capacity = 0;
};

SpareText& Spare()
{
    static SpareText spare;
    return spare;
}

} // namespace

CXmlWriter::~CXmlWriter()
{
    // The file's temporary copy goes with m_file.
    KeepTextForNextSave();
}

bool CXmlWriter::Open(const std::string& path, const std::string& rootName)
{
    if (!m_file.Open(path))
        return false;
    m_open = true;
    m_rootName = rootName;
    {
        SpareText& spare = Spare();
        std::lock_guard lock(spare.lock);
        m_text.swap(spare.text);
        std::swap(m_capacity, spare.capacity);
    }
    m_size = 0;
    // A list is mostly saved over its previous version, of about its size: room for that from the start spares
    // the copies of a growing buffer. No more than the largest list file the reader takes, whatever was there.
    const size_t replaced = std::min(m_file.ReplacedSize(), kMaxListFileSize);
    Room(replaced + replaced / 8);
    Wrote(Copy(Copy(Room(kDeclaration.size() + kLineEnd.size()), kDeclaration), kLineEnd));
    StartElement(rootName);
    return true;
}

void CXmlWriter::Grow(size_t bytes)
{
    const size_t capacity = std::max(m_size + bytes, m_capacity * 2);
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size != 0)
        std::memcpy(text.get(), m_text.get(), m_size);
    m_text = std::move(text);
    m_capacity = capacity;
}

void CXmlWriter::WriteTagStart(int levels, std::string_view opening, std::string_view name)
{
    const auto tabs = static_cast<size_t>(levels > 0 ? levels : 0);
    char* at = Room(tabs + opening.size() + kCp949Growth * name.size());
    at = std::fill_n(at, tabs, '\t');
    Wrote(WriteCp949(Copy(at, opening), name));
}

void CXmlWriter::WriteLineEnd(std::string_view closing)
{
    Wrote(Copy(Copy(Room(closing.size() + kLineEnd.size()), closing), kLineEnd));
}

void CXmlWriter::StartElement(std::string_view name)
{
    WriteTagStart(m_depth, "<", name);
    WriteLineEnd(">");
    ++m_depth;
}

void CXmlWriter::EndElement(std::string_view name)
{
    --m_depth;
    WriteTagStart(m_depth, "</", name);
    WriteLineEnd(">");
}

void CXmlWriter::StartEmptyElement(std::string_view name)
{
    WriteTagStart(m_depth, "<", name);
}

void CXmlWriter::WriteAttribute(std::string_view name, const char* value)
{
    constexpr std::string_view kEquals = " = \"";
    const std::string_view text(value);
    char* at = Room(1 + kCp949Growth * name.size() + kEquals.size() + kCp949Growth * text.size() + 1);
    *at++ = ' ';
    at = Copy(WriteCp949(at, name), kEquals);
    at = detail::WriteEscapedCp949(at, text);
    *at++ = '"';
    Wrote(at);
}

void CXmlWriter::EndEmptyElement()
{
    WriteLineEnd("/>");
}

void CXmlWriter::WriteRaw(std::string_view bytes)
{
    Wrote(Copy(Room(bytes.size()), bytes));
}

bool CXmlWriter::Close(size_t maxSize)
{
    return Close(maxSize, {});
}

bool CXmlWriter::Close(size_t maxSize, const Vorn::CAtomicFile::ReplaceCheck& beforeReplace)
{
    if (!m_open)
        return true;
    m_open = false;
    EndElement(m_rootName);
    m_tooLarge = m_size > maxSize;
    // Nothing follows the last line end.
    const bool committed = !m_tooLarge && m_file.Commit(std::string_view(m_text.get(), m_size), beforeReplace);
    KeepTextForNextSave();
    return committed;
}

void CXmlWriter::KeepTextForNextSave()
{
    m_size = 0;
    SpareText& spare = Spare();
    std::lock_guard lock(spare.lock);
    if (m_capacity > spare.capacity) {
        m_text.swap(spare.text);
        std::swap(m_capacity, spare.capacity);
    }
}

} // namespace Config

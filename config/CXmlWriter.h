// SPDX-License-Identifier: MIT
// Writes the list file's XML in its one fixed layout: tabs, ` Name = "value"`, CR LF, three entities. The text
// is collected in memory, already in the file's code page, and replaces the file in one piece when the writer
// closes. A writer destroyed before Close (an early return, an exception) leaves the old file as it was.
#pragma once

#include "vorn/CAtomicFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Config {

class CXmlWriter {
public:
    CXmlWriter() = default;
    // Discards what was written when Close has not run: only Close replaces the file.
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Readies `path` for replacing and starts the document with the root element; false, writing nothing, when
    // the file could not be written.
    [[nodiscard]] bool Open(const std::string& path, const std::string& rootName);
    void StartElement(std::string_view name);
    void EndElement(std::string_view name);
    void StartEmptyElement(std::string_view name);
    void WriteAttribute(std::string_view name, const char* value);
    void EndEmptyElement();
    // Puts `bytes`, written by this writer before, into the document as they are.
    void WriteRaw(std::string_view bytes);
    // Ends the root element and puts the file in place. False when that failed, or when the document came to more
    // than `maxSize` bytes (TooLarge): the old file is then untouched. Does nothing, and gives true, when the
    // writer was not opened or is closed already.
    bool Close(size_t maxSize = SIZE_MAX);
    // The same, with `beforeReplace` run on the document just before it goes in place (CAtomicFile::Commit); false
    // from it leaves the old file and makes Declined() true.
    bool Close(size_t maxSize, const Vorn::CAtomicFile::ReplaceCheck& beforeReplace);

    int Depth() const { return m_depth; }
    // The bytes of the document so far.
    size_t Size() const { return m_size; }
    // True when Close refused a document larger than it was allowed.
    bool TooLarge() const { return m_tooLarge; }
    // True when the check given to Close refused the replacement.
    bool Declined() const { return m_file.Declined(); }
    // The system's error of the last failure of Open or Close, and its text.
    int Error() const { return m_file.Error(); }
    std::string ErrorText() const { return m_file.ErrorText(); }

private:
    // Where the next `bytes` bytes of the document go; Wrote says where they ended.
    char* Room(size_t bytes)
    {
        if (m_capacity - m_size < bytes)
            Grow(bytes);
        return m_text.get() + m_size;
    }
    void Wrote(const char* end) { m_size = static_cast<size_t>(end - m_text.get()); }
    void Grow(size_t bytes);
    // A line's start: `levels` tabs, then the tag's opening and its converted name.
    void WriteTagStart(int levels, std::string_view opening, std::string_view name);
    void WriteLineEnd(std::string_view closing);
    // Leaves the document's memory for the next save, when it is the largest so far.
    void KeepTextForNextSave();

    int m_depth = 0;
    Vorn::CAtomicFile m_file;
    bool m_open = false;
    bool m_tooLarge = false;
    // The document so far, in the file's code page.
    std::unique_ptr<char[]> m_text;
    size_t m_size = 0;
    size_t m_capacity = 0;
    std::string m_rootName;
};

} // namespace Config

// SPDX-License-Identifier: MIT
// Log calls: a temporary object formats a printf-style text and submits it at its level, for example
//   Vorn::CLogError().Format("%s Load Failed CFG. %s", "CQuillrunDlg::LoadConfig", path);
// A call never waits for a file and reports nothing back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorn {

class CVariantArgumentString {
public:
    static constexpr size_t kBufferSize = 8192;

    CVariantArgumentString();
    // Formats into the buffer, replacing what it held, then calls Output. A text that does not fit is cut to
    // the buffer's size, on a character boundary.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* Text() const { return m_buffer; }

protected:
    virtual void Output();

private:
    char m_buffer[kBufferSize];
};

// Base of the log call objects: a formatted text at one level.
class CLogInterface : public CVariantArgumentString {
protected:
    explicit CLogInterface(uint32_t level) : m_level(level) {}
    // Hands the text to the level table, which the first call creates, when the level is enabled.
    void Submit() const;

    uint32_t m_level;
};

class CLogError : public CLogInterface {
public:
    CLogError();

protected:
    void Output() override;
};

// The "log" level's lines (files *.log): what the program did that a user or a test may want to follow.
class CLogInfo : public CLogInterface {
public:
    CLogInfo();

protected:
    void Output() override;
};

} // namespace Vorn

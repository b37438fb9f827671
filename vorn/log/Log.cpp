// SPDX-License-Identifier: MIT
#include "vorn/log/Log.h"

#include "vorn/log/CLogLevelTable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Vorn {

CVariantArgumentString::CVariantArgumentString()
{
    m_buffer[0] = '\0';
}

void CVariantArgumentString::Format(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(m_buffer, sizeof m_buffer, format, arguments);
    va_end(arguments);
    if (length < 0) {
        m_buffer[0] = '\0';
    } else if (static_cast<size_t>(length) >= sizeof m_buffer) {
        // Cut short: do not leave half of a UTF-8 character at the end.
        size_t end = sizeof m_buffer - 1;
        size_t start = end;
        while (start > 0 && (static_cast<unsigned char>(m_buffer[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && static_cast<unsigned char>(m_buffer[start - 1]) >= 0xC0) {
            const unsigned char lead = static_cast<unsigned char>(m_buffer[start - 1]);
            const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (end - (start - 1) < needed)
                end = start - 1;
        }
        m_buffer[end] = '\0';
    }
    Output();
}

void CVariantArgumentString::Output()
{}

CLogError::CLogError() : CLogInterface(kLevelError)
{}

void CLogInterface::Submit() const
{
    CLogLevelTable* table = CLogLevelTable::Instance();
    if (!table || !table->IsEnabled(m_level))
        return;
    table->Submit(m_level, Text());
}

void CLogError::Output()
{
    Submit();
}

CLogInfo::CLogInfo() : CLogInterface(kLevelLog)
{}

void CLogInfo::Output()
{
    Submit();
}

} // namespace Vorn

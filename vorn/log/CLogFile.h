// SPDX-License-Identifier: MIT
// The log file of one level: one line per message, a new file when the time moves into a new period.
#pragma once

#include "vorn/log/LocalTime.h"
#include "vorn/log/LogRotation.h"

#include <string>
#include <string_view>

namespace Vorn {

class CLogFile {
public:
    // Opens nothing yet; `folder` must outlive this target.
    CLogFile(std::string prefix, std::string extension, LogRotation rotation, const std::string& folder);
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Opens the file of the current period for appending, creating it readable by the user alone; false, with a
    // writer fault, when it cannot, or when anything but a regular file (a symbolic link, a FIFO) is at its name.
    bool Open();
    void Close();
    // Writes "HH:MM:SS,mmm<TAB>text" and a line end, from the message's own time, starting a new file first
    // when the period of the open one is over. Control characters and backslashes in the text are written as
    // escapes (\n, \r, \t, \\, \xHH), so that a message is always one line. A message that cannot be written
    // is lost; the next one tries again.
    void Write(const LocalTime& time, std::string_view text);

    // The name of the open file; empty while none is open.
    const std::string& CurrentName() const { return m_currentName; }

    // The longest file name a target forms.
    static constexpr size_t kMaxName = 259;

private:
    bool PeriodOver(const LocalTime& time) const;

    std::string m_prefix;
    std::string m_extension;
    LogRotation m_rotation;
    int m_file = -1;
    LocalTime m_openingTime;
    const std::string& m_folder;
    std::string m_currentName;
};

} // namespace Vorn

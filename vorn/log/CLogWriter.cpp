// SPDX-License-Identifier: MIT
#include "vorn/log/CLogWriter.h"

#include "vorn/Path.h"
#include "vorn/log/LogConfig.h"
#include "vorn/log/WriterFault.h"

#include <chrono>
#include <thread>

namespace Vorn {

CLogWriter::CLogWriter()
{
    const std::string folder = ReadLogConfig();
    EnsureDirectory(folder);
    // Taken whole now: the worker writes whenever lines come, and the working folder may be elsewhere then (a file
    // dialog browses while it is open).
    m_folder = AbsolutePath(folder);
    Start();
}

CLogWriter::~CLogWriter()
{
    RequestStop();
    StopAndRelease();
    m_stopped = true;
    // Messages that came after the worker's last pass.
    Run();
}

bool CLogWriter::AddTarget(const std::string& name, uint32_t level, LogRotation rotation, const std::string& prefix)
{
    if (m_targets.count(level)) {
        ReportWriterFault(kFaultInvalidHandle);
        return false;
    }
    m_targets.emplace(level, std::make_unique<CLogFile>(prefix, name, rotation, m_folder));
    return true;
}

bool CLogWriter::Enqueue(const LogMessage& message)
{
    if (m_stopped)
        return false;
    m_queue.Push(QueuedMessage::Copy(message));
    return true;
}

void CLogWriter::Close()
{
    for (auto& [level, target] : m_targets)
        target->Close();
}

void CLogWriter::Run()
{
    QueuedMessagePtr message;
    while (m_queue.Pop(message)) {
        const auto target = m_targets.find(message->Level());
        if (target == m_targets.end())
            ReportWriterFault(kFaultInvalidHandle);
        else
            target->second->Write(message->Time(), message->Text());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace Vorn

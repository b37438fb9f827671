// SPDX-License-Identifier: MIT
// The log writer: takes messages from any thread and writes them, on a worker thread of its own, into the file
// target of their level. Nothing queued is lost when it is destroyed.
#pragma once

#include "vorn/CSingleton.h"
#include "vorn/CThread.h"
#include "vorn/log/CLogFile.h"
#include "vorn/log/CLogQueue.h"
#include "vorn/log/LogMessage.h"
#include "vorn/log/LogRotation.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vorn {

class CLogWriter : public CThread, public CSingleton<CLogWriter> {
public:
    // Reads the log folder, makes sure it exists and starts the worker.
    CLogWriter();
    // Stops the worker, then writes what is still queued on this thread.
    ~CLogWriter() override;

    // Makes the file target of a level; false, with a writer fault, when the level has one.
    bool AddTarget(const std::string& name, uint32_t level, LogRotation rotation, const std::string& prefix);
    // Queues a copy of the message, its text included; false once the worker has been stopped.
    bool Enqueue(const LogMessage& message);

    // Closes every target's file; the next message of a target opens a new one.
    void Close() override;

    const std::string& Folder() const { return m_folder; }

protected:
    // Writes everything queued, then sleeps for a millisecond.
    void Run() override;

private:
    std::map<uint32_t, std::unique_ptr<CLogFile>> m_targets;
    std::string m_folder;
    CLogQueue m_queue;
    std::atomic<bool> m_stopped{false};
};

} // namespace Vorn

// SPDX-License-Identifier: MIT
// A timer of the program's event loop: `fired` runs on the program's own thread.
#pragma once

#include <functional>

namespace Platform {

class ITimer {
public:
    virtual ~ITimer() = default;
    // Calls `fired` once after `milliseconds`, or every `milliseconds` when `repeating`, in place of any earlier
    // start; a call from inside `fired` is allowed.
    virtual void Start(int milliseconds, bool repeating, std::function<void()> fired) = 0;
    // No call follows until the next start.
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

} // namespace Platform

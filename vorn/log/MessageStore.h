// SPDX-License-Identifier: MIT
// Memory for queued log messages. A burst of log calls would otherwise keep asking the heap for fresh pages, and
// the first touch of each one costs the caller a page fault. Messages are carved from large blocks instead, one
// after the other: a block is touched all at once when it is made, and a block whose messages have all been freed
// is kept for reuse.
#pragma once

#include <cstddef>

namespace Vorn {

// Memory for one message from the current block (a size beyond a quarter of a block gets memory of its
// own), aligned for any object. Throws std::bad_alloc, as new does, when the heap has nothing left.
void* AllocateMessage(size_t size);
// Any thread; each allocation exactly once.
void FreeMessage(void* message) noexcept;

} // namespace Vorn

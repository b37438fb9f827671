// SPDX-License-Identifier: MIT
#include "vorn/log/LogMessage.h"

#include "vorn/log/MessageStore.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace Vorn {

static_assert(std::is_trivially_destructible_v<QueuedMessage>);

QueuedMessagePtr QueuedMessage::Copy(const LogMessage& message)
{
    void* memory = AllocateMessage(sizeof(QueuedMessage) + message.text.size() + 1);
    auto* copy = new (memory) QueuedMessage(message);
    char* text = reinterpret_cast<char*>(copy + 1);
    std::memcpy(text, message.text.data(), message.text.size());
    text[message.text.size()] = '\0';
    return QueuedMessagePtr(copy);
}

void QueuedMessageDeleter::operator()(QueuedMessage* message) const noexcept
{
    FreeMessage(message);
}

} // namespace Vorn

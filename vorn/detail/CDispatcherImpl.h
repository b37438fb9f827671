// SPDX-License-Identifier: MIT
// The table behind a popup menu: command numbers bound to the handlers that run when an item is chosen.
#pragma once

#include <boost/function.hpp>

#include <unordered_map>

namespace Vorn::_private {

namespace _dispatcher {
// The placeholder of the table's unused type slots.
struct na {};
} // namespace _dispatcher

template <typename Key, typename A1 = _dispatcher::na, typename A2 = _dispatcher::na, typename A3 = _dispatcher::na,
          typename A4 = _dispatcher::na, typename A5 = _dispatcher::na>
class CDispatcherImpl {
public:
    using Handler = boost::function<bool()>;

    // Keeps a copy of the handler under the key; a key that is bound already keeps its first handler.
    void Bind(Key key, const Handler& handler) { m_handlers.emplace(key, handler); }

    // The handler's result; false when the key is not bound or its handler is empty, and nothing is called.
    bool Dispatch(Key key) const
    {
        const auto found = m_handlers.find(key);
        if (found == m_handlers.end())
            return false;
        // The call runs on a copy: a handler may change the table it came from.
        const Handler handler = found->second;
        if (handler.empty())
            return false;
        return handler();
    }

private:
    std::unordered_map<Key, Handler> m_handlers;
};

} // namespace Vorn::_private

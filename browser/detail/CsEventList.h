// SPDX-License-Identifier: MIT
#pragma once

#include "browser/detail/CsWebViewTypes.h"

#include <utility>
#include <vector>

// Handlers of one event in registration order, each under the token its registration returned.
template <class Handler> class CsEventList
{
public:
    EventRegistrationToken Add(Handler handler)
    {
        const EventRegistrationToken token = ++m_nLastToken;
        m_lstHandlers.emplace_back(token, std::move(handler));
        return token;
    }

    void Remove(EventRegistrationToken token)
    {
        std::erase_if(m_lstHandlers, [token](const auto& entry) { return entry.first == token; });
    }

    void Clear() { m_lstHandlers.clear(); }

    // A handler may remove handlers (or close the web view) while the event is raised: run a copy.
    template <class... Args> void Raise(Args&... args) const
    {
        const auto handlers = m_lstHandlers;
        for (const auto& entry : handlers)
        {
            entry.second(args...);
        }
    }

private:
    EventRegistrationToken m_nLastToken = 0;
    std::vector<std::pair<EventRegistrationToken, Handler>> m_lstHandlers;
};

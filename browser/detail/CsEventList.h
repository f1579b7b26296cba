// SPDX-License-Identifier: MIT
#pragma once

#include "browser/detail/CsWebViewTypes.h"

#include <utility>
#include <vector>

// Handlers of one event in registration order, each under the token its registration returned.
template <class Handler> class CsEventList
{
public:
    // E_INVALIDARG for an empty handler or a null token, as the interfaces' add_ methods answer.
    HRESULT Add(Handler handler, EventRegistrationToken* token)
    {
        if (!handler || !token)
        {
            return E_INVALIDARG;
        }
        *token = ++m_nLastToken;
        m_lstHandlers.emplace_back(*token, std::move(handler));
        return S_OK;
    }

    // An unknown token is no error.
    HRESULT Remove(EventRegistrationToken token)
    {
        std::erase_if(m_lstHandlers, [token](const auto& entry) { return entry.first == token; });
        return S_OK;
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

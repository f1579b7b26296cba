// SPDX-License-Identifier: MIT
#include "xml/CsReadingStop.h"

#include <utility>

namespace
{
// The stop of the reading the thread works for; its Scope holds it.
thread_local CsReadingStop* t_pStop = nullptr;
} // namespace

CsReadingStop::CsReadingStop(Observer observer) : m_observer(std::move(observer)) {}

CsReadingStop::Scope::Scope(std::shared_ptr<CsReadingStop> stop) : m_pStop(std::move(stop)), m_pOuter(t_pStop)
{
    // Scopes on one thread must end in the reverse order of their making, since each puts back the
    // stop it found.
    t_pStop = m_pStop.get();
}

CsReadingStop::Scope::~Scope()
{
    t_pStop = m_pOuter;
}

std::shared_ptr<CsReadingStop> CsReadingStop::Current()
{
    // The returned owner keeps the stop alive even after the Scope has ended.
    return t_pStop != nullptr ? t_pStop->shared_from_this() : nullptr;
}

bool CsReadingStop::IsCurrentRequested()
{
    return t_pStop != nullptr && t_pStop->IsRequested();
}

bool CsReadingStop::Begin(Stage stage)
{
    CsReadingStop* stop = t_pStop;
    if (stop == nullptr)
    {
        return true;
    }
    stop->m_eStage.store(stage, std::memory_order_release);
    if (stop->m_observer)
    {
        stop->m_observer(stage);
    }
    // Asked after the observer ran, so a request made from inside the observer already keeps this
    // stage from starting.
    return !stop->IsRequested();
}

// SPDX-License-Identifier: MIT
#include "xml/CsXsltStop.h"

// Sets a one-way flag the transforming thread polls; nothing clears it.
void CsXsltStop::Request()
{
    m_bRequested.store(true, std::memory_order_release);
}

bool CsXsltStop::IsRequested() const
{
    return m_bRequested.load(std::memory_order_acquire);
}

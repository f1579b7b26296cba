// SPDX-License-Identifier: MIT
#include "xml/CsXsltStop.h"

#include <libxslt/xsltInternals.h>

void CsXsltStop::Request()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRequested = true;
    if (m_pRunning != nullptr)
    {
        // libxslt looks at its context's state between the instructions of a template and leaves the template on
        // XSLT_STATE_STOPPED (what xsl:message terminate="yes" does), so that the rest of the transformation only
        // walks its loops to their ends. The engine's thread reads the state without this lock; the word is written
        // whole, and the context lives until Leave, which takes this lock.
        m_pRunning->state = XSLT_STATE_STOPPED;
    }
}

bool CsXsltStop::IsRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bRequested;
}

bool CsXsltStop::Enter(_xsltTransformContext* context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRequested)
    {
        return false;
    }
    m_pRunning = context;
    return true;
}

void CsXsltStop::Leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pRunning = nullptr;
}

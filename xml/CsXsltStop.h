// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

#include <mutex>

struct _xsltTransformContext;

// Ends a transformation from another thread: the one who no longer wants its result asks, and the transformation
// stops at its next instruction, without a result, so that it gives its processor time to the next one. Shared by
// the one who asks and the document that transforms (CsXmlDoc::SetXsltStop); one transformation at a time runs
// under it.
class MARKORA_API CsXsltStop
{
public:
    CsXsltStop() = default;
    CsXsltStop(const CsXsltStop&) = delete;
    CsXsltStop& operator=(const CsXsltStop&) = delete;

    // Any thread, any number of times. A transformation that has not started yet does not start.
    void Request();
    bool IsRequested() const;

    // The XSL runner's side: Enter records the transformation that runs under this stop and answers false, recording
    // nothing, when a stop was already asked for; Leave forgets it before its context is freed.
    bool Enter(_xsltTransformContext* context);
    void Leave();

private:
    mutable std::mutex m_mutex;
    bool m_bRequested = false;
    _xsltTransformContext* m_pRunning = nullptr;
};

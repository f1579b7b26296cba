// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

#include <atomic>

// Ends a transformation from another thread: the one who no longer wants its result asks, and the transformation
// stops at its next instruction, without a result, so that it gives its processor time to the next one. Shared by
// the one who asks and the document that transforms (CsXmlDoc::SetXsltStop); one transformation at a time runs
// under it. A transformation asked to stop gives no result also when it had already ended: its result is neither
// turned into text nor written.
class MARKORA_API CsXsltStop
{
public:
    CsXsltStop() = default;
    CsXsltStop(const CsXsltStop&) = delete;
    CsXsltStop& operator=(const CsXsltStop&) = delete;

    // Any thread, any number of times. A transformation that has not started yet does not start.
    void Request();
    // Read by the transforming thread between the instructions of a stylesheet.
    bool IsRequested() const;

private:
    std::atomic<bool> m_bRequested{false};
};

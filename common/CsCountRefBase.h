// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"

// Intrusive reference count shared by XML documents and nodes, SOAP messages and every ISDOC model
// object. Objects live only in handles (SmartPtr); the count is a plain integer, used by one thread.
class COMMON_API CsCountRefBase
{
public:
    CsCountRefBase() = default;
    // A copy starts without references: the count is never copied.
    CsCountRefBase(const CsCountRefBase&) : m_iRefCount(0) {}
    CsCountRefBase& operator=(const CsCountRefBase&) { return *this; }
    virtual ~CsCountRefBase() = default;

    void AddRef() { ++m_iRefCount; }
    // Deletes the object through its virtual destructor when the count falls below 1,
    // which includes an object that was never given to a handle.
    void Release()
    {
        if (--m_iRefCount < 1)
        {
            delete this;
        }
    }

    int GetRefCount() const { return m_iRefCount; }

protected:
    int m_iRefCount = 0;
};

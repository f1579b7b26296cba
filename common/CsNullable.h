// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

// Optional value of the typed readers: the value, how it was obtained and whether any value text existed, so a
// caller can tell a value from a missing element, a nil element and a text that does not convert.
// The readers' statuses: 0 a value was read, 1 the value is a schema default, 2 a node is present but gives no
// usable value, 3 there is no node. GetValue returns the value whatever the status: without a value it is the
// reader's starting value (zero, an empty text or a zero date).
template <class T> class CsNullable
{
public:
    CsNullable() : m_Value(), m_iStatus(0), m_bNull(FALSE) {}
    CsNullable(const T& value) : m_Value(value), m_iStatus(0), m_bNull(FALSE) {}
    CsNullable(const T& value, int status, BOOL isNull) : m_Value(value), m_iStatus(status), m_bNull(isNull) {}

    BOOL HasValue() const { return HasValidStatus() && !m_bNull; }
    BOOL HasValidStatus() const { return m_iStatus == 0 || m_iStatus == 1; }
    T GetValue() const { return m_Value; }

    T m_Value;
    int m_iStatus;
    BOOL m_bNull;
};

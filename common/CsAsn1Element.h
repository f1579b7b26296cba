// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"

#include <cstddef>

// One DER tag-length header, read in place (no copy of the data). Every read is bounded by the end of the
// buffer it was given: a header that does not fit, a length form beyond four bytes or content that runs past
// the end leaves the element invalid (IsValid false, tag -1).
class COMMON_API CsAsn1Element
{
public:
    CsAsn1Element() = default;
    CsAsn1Element(const unsigned char* start, const unsigned char* end);
    void Read(const unsigned char* start, const unsigned char* end);

    // The first element of the content, or the element that follows this one; invalid when there is none.
    void EnterFirstChild();
    void MoveNext();
    CsAsn1Element GetFirstChild() const;
    CsAsn1Element GetNext() const;

    bool IsValid() const { return m_iTag >= 0; }
    int GetTotalLength() const { return 1 + m_iHeaderLength + m_iContentLength; }
    const unsigned char* GetContent() const { return m_pStart + 1 + m_iHeaderLength; }

    int m_iTag = -1;
    int m_iHeaderLength = 0;
    int m_iContentLength = 0;
    const unsigned char* m_pStart = nullptr;
    const unsigned char* m_pEnd = nullptr;
};

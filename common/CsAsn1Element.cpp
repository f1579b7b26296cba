// SPDX-License-Identifier: MIT
#include "common/CsAsn1Element.h"

// Reads DER headers one at a time, moving over the buffer as a cursor. Read clears the state first
// and sets the tag last, so any early return leaves the element invalid. Stepping into or past an
// element is just another Read with new bounds.
CsAsn1Element::CsAsn1Element(const unsigned char* start, const unsigned char* end)
{
    Read(start, end);
}

void CsAsn1Element::Read(const unsigned char* start, const unsigned char* end)
{
    m_iTag = -1;
    m_iHeaderLength = 0;
    m_iContentLength = 0;
    m_pStart = start;
    m_pEnd = end;
    // X.690 8.1.3: short form, or 0x80 | n followed by n length bytes, most significant first.
    if (start == nullptr || end == nullptr || end - start < 2)
    {
        return;
    }
    const unsigned char first = start[1];
    long length = 0;
    int header = 1;
    if ((first & 0x80) == 0)
    {
        length = first;
    }
    else
    {
        const int count = first & 0x7F;
        // Zero here is the indefinite form, which DER does not allow. The length bytes must be
        // inside the buffer before the loop reads them.
        if (count == 0 || count > 4 || end - start < 2 + count)
        {
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            // Bytes 82 01 00 give length 256 and header 3, so the whole element takes 260 bytes
            // with its tag.
            length = (length << 8) | start[2 + i];
        }
        header = 1 + count;
    }
    if (length < 0 || length > 0x7FFFFFFF || length > (end - start) - 1 - header)
    {
        return;
    }
    m_iTag = start[0];
    m_iHeaderLength = header;
    m_iContentLength = static_cast<int>(length);
}

void CsAsn1Element::EnterFirstChild()
{
    if (!IsValid())
    {
        return;
    }
    const unsigned char* content = GetContent();
    // The end narrows to this element's content, so later MoveNext calls stop at the last sibling.
    // Empty content gives an invalid element.
    Read(content, content + m_iContentLength);
}

void CsAsn1Element::MoveNext()
{
    if (!IsValid())
    {
        return;
    }
    Read(m_pStart + GetTotalLength(), m_pEnd);
}

CsAsn1Element CsAsn1Element::GetFirstChild() const
{
    CsAsn1Element child = *this;
    child.EnterFirstChild();
    return child;
}

CsAsn1Element CsAsn1Element::GetNext() const
{
    CsAsn1Element next = *this;
    next.MoveNext();
    return next;
}

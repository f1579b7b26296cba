// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Text written out in pieces (libxml2's output, a document's text) into one block that doubles as it fills, through
// realloc: glibc gives a large block its new size by moving its pages, where a string that doubles takes a fresh
// block at each step and copies into it, touching every page of it; a realloc that copies (a sanitizer's) still copies
// each byte a bounded number of times. Nothing throws: a block that cannot grow leaves the text as it was.
class CsOutputText
{
public:
    CsOutputText() = default;
    ~CsOutputText();
    CsOutputText(const CsOutputText&) = delete;
    CsOutputText& operator=(const CsOutputText&) = delete;

    // Room for size bytes in all; false when it cannot be had.
    bool Reserve(std::size_t size);
    // False, with the text as it was, when it cannot grow.
    bool Append(const char* bytes, std::size_t length)
    {
        if (length > m_nCapacity - m_nSize && !Grow(length))
        {
            return false;
        }
        if (length != 0)
        {
            std::memcpy(m_pData + m_nSize, bytes, length);
            m_nSize += length;
        }
        return true;
    }
    bool Append(std::string_view text) { return Append(text.data(), text.size()); }
    bool Append(char c) { return Append(&c, 1); }
    // Valid until the next change.
    std::string_view View() const { return std::string_view(m_pData, m_nSize); }

private:
    bool Grow(std::size_t more);

    char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
};

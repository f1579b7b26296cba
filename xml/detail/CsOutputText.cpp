// SPDX-License-Identifier: MIT
#include "xml/detail/CsOutputText.h"

#include <cstdlib>
#include <limits>

namespace
{
// The first block: a small document's whole text, and far below where glibc maps blocks of their own.
constexpr std::size_t FirstCapacity = 16 * 1024;
} // namespace

CsOutputText::~CsOutputText()
{
    std::free(m_pData);
}

bool CsOutputText::Reserve(std::size_t size)
{
    if (size <= m_nCapacity)
    {
        return true;
    }
    void* grown = std::realloc(m_pData, size);
    if (grown == nullptr)
    {
        return false;
    }
    m_pData = static_cast<char*>(grown);
    m_nCapacity = size;
    return true;
}

bool CsOutputText::Grow(std::size_t more)
{
    if (more > std::numeric_limits<std::size_t>::max() / 2 - m_nSize)
    {
        return false;
    }
    std::size_t capacity = m_nCapacity < FirstCapacity ? FirstCapacity : m_nCapacity;
    while (capacity - m_nSize < more)
    {
        capacity *= 2;
    }
    return Reserve(capacity);
}

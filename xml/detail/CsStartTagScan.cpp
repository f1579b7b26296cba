// SPDX-License-Identifier: MIT
#include "xml/detail/CsStartTagScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace detail
{
namespace
{
#if defined(__SSE2__)
// One bit for each of 16 bytes at p that is c.
unsigned Matches16(const unsigned char* p, unsigned char c)
{
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(static_cast<char>(c)))));
}
#endif

// The first byte c in [p, end), or end. Most runs are short (a value, a comment's next dash), so the first 32 bytes
// are compared here and only a long run pays for the call to memchr.
const unsigned char* FindByte(const unsigned char* p, const unsigned char* end, unsigned char c)
{
#if defined(__SSE2__)
    if (end - p >= 32)
    {
        const unsigned mask = Matches16(p, c) | Matches16(p + 16, c) << 16;
        if (mask != 0)
        {
            return p + __builtin_ctz(mask);
        }
        p += 32;
    }
#endif
    const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return found != nullptr ? static_cast<const unsigned char*>(found) : end;
}

// Inside a start tag only these bytes may matter: its end, an attribute's "=", a name's ":", and those below "-",
// among them the blanks, the control characters and the quotes. The others below "-" are in no name: one is read as
// a blank. ";" and "<" (between ":" and ">") are in no name either, and read on as one.
bool IsTagByte(unsigned char c)
{
    return c < '-' || (c >= ':' && c <= '>');
}

#if defined(__SSE2__)
// One bit for each of 16 bytes at p that may matter in a start tag.
unsigned TagBytes16(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Unsigned comparisons by the minimum: a byte below "-", and a byte 0 to 4 above ":".
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8('-' - 1)), v);
    const __m128i fromColon = _mm_sub_epi8(v, _mm_set1_epi8(':'));
    const __m128i colonToEnd = _mm_cmpeq_epi8(_mm_min_epu8(fromColon, _mm_set1_epi8(4)), fromColon);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, colonToEnd)));
}
#endif

// The first byte in [p, end) that matters in a start tag. Element names are mostly under 32 bytes: 32 are compared
// at a time.
const unsigned char* FindInTag(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    for (; end - p >= 32; p += 32)
    {
        const unsigned mask = TagBytes16(p) | TagBytes16(p + 16) << 16;
        if (mask != 0)
        {
            return p + __builtin_ctz(mask);
        }
    }
#endif
    while (p < end && !IsTagByte(*p))
    {
        ++p;
    }
    return p;
}
} // namespace

// Where the "<" are in one block of a chunk, a bit for each: the reading goes from one start tag to the next by
// counting zero bits, and end tags are only counted. The block is 64 bytes, fewer at the chunk's end; its bits are
// computed once, when the reading first reaches it.
class CsStartTagScan::Block
{
public:
    Block(const unsigned char* begin, const unsigned char* end)
        : pBase(begin), pEnd(begin), m_pBegin(begin), m_pEnd(end)
    {
    }

    // The block that holds p, which lies in the chunk at or after the last block asked for.
    const Block& At(const unsigned char* p)
    {
        if (p >= pEnd)
        {
            Classify(m_pBegin + (p - m_pBegin) / 64 * 64);
        }
        return *this;
    }

    const unsigned char* pBase;
    const unsigned char* pEnd;
    // A "<" that does not open an end tag, and one that does.
    std::uint64_t nOthers = 0;
    std::uint64_t nEndTags = 0;

private:
    void Classify(const unsigned char* base)
    {
        pBase = base;
        const std::size_t nSize = std::min<std::size_t>(64, static_cast<std::size_t>(m_pEnd - base));
        pEnd = base + nSize;
        std::uint64_t lt = 0;
        std::uint64_t slash = 0;
#if defined(__SSE2__)
        if (nSize == 64)
        {
            for (int part = 0; part < 4; ++part)
            {
                lt |= std::uint64_t{Matches16(base + 16 * part, '<')} << (16 * part);
                slash |= std::uint64_t{Matches16(base + 16 * part, '/')} << (16 * part);
            }
        }
        else
#endif
        {
            for (std::size_t i = 0; i < nSize; ++i)
            {
                lt |= std::uint64_t{base[i] == '<'} << i;
                slash |= std::uint64_t{base[i] == '/'} << i;
            }
        }
        // A "<" is an end tag's when a "/" follows, in this block or as the first byte of the next; the last "<" of
        // the chunk stays undecided among the others.
        const bool nextIsSlash = nSize == 64 && base + 64 < m_pEnd && base[64] == '/';
        nEndTags = lt & (slash >> 1 | std::uint64_t{nextIsSlash} << 63);
        nOthers = lt & ~nEndTags;
    }

    const unsigned char* const m_pBegin;
    const unsigned char* const m_pEnd;
};

CsStartTagScan::CsStartTagScan(const Bounds& bounds) : m_bounds(bounds) {}

std::string CsStartTagScan::GetMessage() const
{
    switch (m_eRefusal)
    {
    case rTooManyAttributes:
        return "A start tag holds more than " + std::to_string(m_bounds.nMaxAttributes) + " attributes.";
    case rTooManyNamespaces:
        return "More than " + std::to_string(m_bounds.nMaxNamespaces) +
               " namespace declarations are in scope at one element.";
    case rTooManyNodes:
        return "The document makes more than " + std::to_string(m_bounds.nMaxNodes) + " nodes.";
    default:
        return "";
    }
}

bool CsStartTagScan::Refuse(Refusal refusal)
{
    m_eRefusal = refusal;
    return false;
}

void CsStartTagScan::OpenStartTag()
{
    m_nAttributes = 0;
    m_nDeclarations = 0;
    m_bInName = false;
}

// End tags close their elements, and the declarations of those that made a record.
void CsStartTagScan::CloseElements(std::size_t count)
{
    if (m_lstScopes.empty())
    {
        m_nDepth -= std::min(m_nDepth, count);
        return;
    }
    for (; count > 0 && m_nDepth > 0; --count)
    {
        if (--m_nDepth == m_nScopeDepth)
        {
            CloseScope();
        }
    }
}

void CsStartTagScan::StartName(const unsigned char* at)
{
    m_bInName = true;
    m_pName = at;
    m_nNameBefore = 0;
}

// The attribute name being read ends before at, where the byte next stands: at its "=" or the blank after it it
// names an attribute (empty at an "=" after blanks, where the name before them stood). A namespace declaration is
// counted against the bound on those in scope.
bool CsStartTagScan::EndName(const unsigned char* at, unsigned char next)
{
    if (!m_bInName)
    {
        return true;
    }
    m_bInName = false;
    if (next != '=' && next > ' ')
    {
        return true;
    }
    const std::size_t here = static_cast<std::size_t>(at - m_pName);
    const std::size_t size = m_nNameBefore + here;
    unsigned char name[NameKept];
    const std::size_t before = std::min(m_nNameBefore, NameKept);
    std::memcpy(name, m_aName, before);
    std::memcpy(name + before, m_pName, std::min(here, NameKept - before));
    const bool declaration =
        (size == 5 && std::memcmp(name, "xmlns", 5) == 0) || (size >= 6 && std::memcmp(name, "xmlns:", 6) == 0);
    if (declaration && ++m_nDeclarations + m_nInScope > m_bounds.nMaxNamespaces)
    {
        return Refuse(rTooManyNamespaces);
    }
    return true;
}

// A name the chunk ends inside: its first bytes are kept, and its length.
void CsStartTagScan::SaveName(const unsigned char* end)
{
    if (!m_bInName)
    {
        return;
    }
    const auto size = static_cast<std::size_t>(end - m_pName);
    if (m_nNameBefore < NameKept)
    {
        std::memcpy(m_aName + m_nNameBefore, m_pName, std::min(size, NameKept - m_nNameBefore));
    }
    m_nNameBefore += size;
}

void CsStartTagScan::OpenScope()
{
    m_lstScopes.push_back({m_nDepth, m_nDeclarations});
    m_nInScope += m_nDeclarations;
    m_nScopeDepth = m_nDepth;
}

void CsStartTagScan::CloseScope()
{
    m_nInScope -= m_lstScopes.back().nDeclarations;
    m_lstScopes.pop_back();
    m_nScopeDepth = m_lstScopes.empty() ? NoScope : m_lstScopes.back().nDepth;
}

bool CsStartTagScan::Feed(const char* data, std::size_t size)
{
    if (m_eRefusal != rNone)
    {
        return false;
    }
    if (size == 0)
    {
        return true;
    }
    const auto* const begin = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = begin + size;
    const auto* p = begin;
    if (m_bInName)
    {
        m_pName = begin;
    }
    Block blocks(begin, end);
    while (p < end)
    {
        if (!(IsMarkupState() ? ReadMarkup(p, begin, end, blocks) : ReadRarePart(p, end)))
        {
            return false;
        }
    }
    SaveName(end);
    m_cLast = end[-1];
    return true;
}

bool CsStartTagScan::IsMarkupState() const
{
    return m_eState == State::Text || m_eState == State::Tag || m_eState == State::TagBlank || m_eState == State::Value;
}

// Text, end tags and start tags are nearly all of a document. They are read here a block at a time, by direct
// steps from one byte that matters to the next, not by a turn through a table of states: that turn is hard to
// predict, and cost more than the reading. Returns at the chunk's end, at a refusal, or where "<!" or "<?" starts
// a part that ReadRarePart reads.
bool CsStartTagScan::ReadMarkup(const unsigned char*& p, const unsigned char* begin, const unsigned char* end,
                                Block& blocks)
{
    State state = m_eState;
    while (p < end)
    {
        if (state == State::Text)
        {
            const Block& block = blocks.At(p);
            const std::uint64_t from = ~std::uint64_t{0} << (p - block.pBase);
            const std::uint64_t next = block.nOthers & from;
            // The end tags before the next other "<" close their elements.
            // (next & -next) - 1 keeps the bits below next's lowest, or all of them when there is none.
            const std::uint64_t ends = block.nEndTags & from & ((next & (~next + 1)) - 1);
            if (ends != 0)
            {
                CloseElements(static_cast<std::size_t>(__builtin_popcountll(ends)));
            }
            if (next == 0)
            {
                p = block.pEnd;
                continue;
            }
            p = block.pBase + __builtin_ctzll(next) + 1;
            // "!" (0x21) and "?" (0x3F) and some bytes no name starts with: the rare part reads on from here.
            if (p == end || (*p | 0x1E) == 0x3F)
            {
                state = State::Lt;
                break;
            }
            OpenStartTag();
            state = State::Tag;
        }
        if (state == State::Tag)
        {
            p = FindInTag(p, end);
            if (p == end)
            {
                break;
            }
            if (*p == ':' || *p == ';' || *p == '<')
            {
                ++p;
                continue;
            }
            if (!EndName(p, *p))
            {
                return false;
            }
            const unsigned char c = *p++;
            if (c == '>')
            {
                // An element that is not empty keeps its declarations in scope until its end tag.
                if ((p - 1 > begin ? p[-2] : m_cLast) != '/')
                {
                    if (m_nDeclarations > 0)
                    {
                        OpenScope();
                    }
                    ++m_nDepth;
                }
                state = State::Text;
            }
            else if (c == '=')
            {
                if (++m_nAttributes > m_bounds.nMaxAttributes)
                {
                    return Refuse(rTooManyAttributes);
                }
            }
            else if (c == '"' || c == '\'')
            {
                m_cQuote = c;
                state = State::Value;
            }
            else
            {
                state = State::TagBlank;
            }
            continue;
        }
        if (state == State::Value)
        {
            p = FindByte(p, end, m_cQuote);
            if (p == end)
            {
                break;
            }
            ++p;
            // A name right after a value is a fault the parser stops at; it counts as a name all the same.
            StartName(p);
            state = State::Tag;
            continue;
        }
        while (p < end && *p <= ' ')
        {
            ++p;
        }
        if (p == end)
        {
            break;
        }
        StartName(p);
        state = State::Tag;
    }
    m_eState = state;
    return true;
}

// What follows "<!" or "<?", up to its end: comments, CDATA sections, processing instructions, the DOCTYPE and its
// internal subset. Rare in a document, so read a byte at a time apart from the bodies of the first three.
bool CsStartTagScan::ReadRarePart(const unsigned char*& p, const unsigned char* end)
{
    // Where a comment or processing instruction ends: in the text, or in the DOCTYPE's internal subset.
    const State back = m_iSubsetDepth > 0 ? State::Declaration : State::Text;
    switch (m_eState)
    {
    case State::Lt:
        if (*p == '!')
        {
            ++p;
            m_eState = State::Bang;
            m_iMatch = 0;
        }
        else if (*p == '?')
        {
            ++p;
            m_eState = State::Pi;
            m_bMark = false;
        }
        else if (m_iSubsetDepth > 0)
        {
            m_eState = State::Declaration;
        }
        else if (*p == '/')
        {
            ++p;
            CloseElements(1);
            m_eState = State::Text;
        }
        else
        {
            m_eState = State::Tag;
            OpenStartTag();
        }
        return true;
    case State::Bang:
    {
        if (m_iMatch == 0 && (*p == '-' || (*p == '[' && m_iSubsetDepth == 0)))
        {
            m_bMatchCdata = *p++ == '[';
            m_iMatch = 1;
            return true;
        }
        const char* const word = m_bMatchCdata ? "[CDATA[" : "--";
        if (m_iMatch > 0 && *p == static_cast<unsigned char>(word[m_iMatch]))
        {
            ++p;
            if (word[++m_iMatch] == '\0')
            {
                m_eState = m_bMatchCdata ? State::Cdata : State::Comment;
                m_iRun = 0;
            }
            return true;
        }
        // The DOCTYPE, or a declaration of its internal subset: read on as one, from this byte.
        m_eState = State::Declaration;
        return true;
    }
    case State::Comment:
    case State::Cdata:
    {
        // The run of dashes (brackets) counts from the body's start, so "<!-->" ends nothing.
        const unsigned char mark = m_eState == State::Comment ? '-' : ']';
        if (m_iRun == 0)
        {
            p = FindByte(p, end, mark);
            if (p == end)
            {
                return true;
            }
        }
        if (*p == mark)
        {
            ++m_iRun;
        }
        else
        {
            if (*p == '>' && m_iRun >= 2)
            {
                m_eState = m_eState == State::Comment ? back : State::Text;
            }
            m_iRun = 0;
        }
        ++p;
        return true;
    }
    case State::Pi:
        if (!m_bMark)
        {
            p = FindByte(p, end, '?');
            if (p == end)
            {
                return true;
            }
        }
        if (*p == '>' && m_bMark)
        {
            m_eState = back;
        }
        m_bMark = *p++ == '?';
        return true;
    case State::Declaration:
    {
        const unsigned char c = *p++;
        if (c == '"' || c == '\'')
        {
            m_cQuote = c;
            m_eState = State::DeclarationQuote;
        }
        else if (c == '[')
        {
            ++m_iSubsetDepth;
        }
        else if (c == ']' && m_iSubsetDepth > 0)
        {
            --m_iSubsetDepth;
        }
        else if (c == '<' && m_iSubsetDepth > 0)
        {
            m_eState = State::Lt;
        }
        else if (c == '>' && m_iSubsetDepth == 0)
        {
            m_eState = State::Text;
        }
        else if (c == '(' || c == '|' || c == ',')
        {
            // A particle of a content model: libxml2 makes a node of it, and one of the group it joins.
            return ++m_nNodes <= m_bounds.nMaxNodes || Refuse(rTooManyNodes);
        }
        return true;
    }
    case State::DeclarationQuote:
        p = FindByte(p, end, m_cQuote);
        if (p < end)
        {
            ++p;
            m_eState = State::Declaration;
        }
        return true;
    default:
        return true;
    }
}
} // namespace detail

// SPDX-License-Identifier: MIT
#include "xml/detail/CsStartTagScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// How far back from a "<" a text libxml2 keeps may start: 3 bytes, and a blank one 59, each with as many carriage
// returns before line feeds (which libxml2 drops) as it may hold.
constexpr std::size_t ShortReach = 6;
constexpr std::size_t BlankReach = 119;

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
    case rTooManyNames:
        return "The document holds more than " + std::to_string(m_bounds.nMaxNames) +
               " distinct names, namespaces and short values.";
    case rTooManyIds:
        return "The document holds more than " + std::to_string(m_bounds.nMaxIds) + " ID attributes.";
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

bool CsStartTagScan::AddNodes(std::size_t count)
{
    m_nNodes += count;
    return m_nNodes <= m_bounds.nMaxNodes || Refuse(rTooManyNodes);
}

bool CsStartTagScan::AddString(const unsigned char* data, std::size_t size)
{
    return !m_names.Insert(data, size) || m_names.GetCount() <= m_bounds.nMaxNames || Refuse(rTooManyNames);
}

// libxml2 keeps a name's prefix and its local part, and the whole name where its prefix is bound to no namespace; a
// name of more colons it splits other ways, one of them at the first colon.
bool CsStartTagScan::AddName(const unsigned char* data, std::size_t size, bool maybeColon)
{
    if (!AddString(data, size) || !maybeColon)
    {
        return m_eRefusal == rNone;
    }
    const unsigned char* const end = data + size;
    const unsigned char* colon = FindByte(data, end, ':');
    if (colon == end)
    {
        return true;
    }
    if (!AddString(colon + 1, static_cast<std::size_t>(end - colon - 1)))
    {
        return false;
    }
    for (const unsigned char* part = data;; part = colon + 1, colon = FindByte(part, end, ':'))
    {
        if (!AddString(part, static_cast<std::size_t>(colon - part)))
        {
            return false;
        }
        if (colon == end)
        {
            return true;
        }
    }
}

bool CsStartTagScan::OpenStartTag(const unsigned char* name)
{
    m_nAttributes = 0;
    m_nDeclarations = 0;
    m_bNamespaceValue = false;
    StartToken(Token::ElementName, name);
    return AddNodes(1);
}

void CsStartTagScan::StartToken(Token token, const unsigned char* at)
{
    m_eToken = token;
    m_pToken = at;
    m_bTokenColon = false;
}

// The token ends before at, where the byte next stands.
bool CsStartTagScan::EndToken(const unsigned char* at, unsigned char next)
{
    const Token token = m_eToken;
    m_eToken = Token::None;
    const unsigned char* data = m_pToken;
    std::size_t size = static_cast<std::size_t>(at - m_pToken);
    // libxml2 shares a value of at most 3 bytes, and keeps every namespace URI.
    const bool shortOnly = token == Token::Value && !m_bNamespaceValue;
    if (token == Token::Value)
    {
        m_bNamespaceValue = false;
    }
    if (shortOnly && m_nTokenSize + size > 3)
    {
        m_nTokenSize = 0;
        return true;
    }
    if (m_nTokenSize > 0)
    {
        m_strToken.append(reinterpret_cast<const char*>(data), size);
        data = reinterpret_cast<const unsigned char*>(m_strToken.data());
        size = m_strToken.size();
        m_nTokenSize = 0;
    }
    switch (token)
    {
    case Token::ElementName:
        // The "/" of an empty element's tag ends no name.
        if (next == '>' && size > 0 && data[size - 1] == '/')
        {
            --size;
        }
        return AddName(data, size, m_bTokenColon);
    case Token::AttributeName:
        return next == '=' || next <= ' ' ? TakeAttributeName(data, size, m_bTokenColon) : true;
    case Token::Value:
        return AddString(data, size);
    case Token::PiTarget:
    case Token::DeclarationName:
        return AddName(data, size);
    default:
        return true;
    }
}

// An attribute's name, read up to its "=" or the blank after it; empty at an "=" after blanks, where the name before
// them stands.
bool CsStartTagScan::TakeAttributeName(const unsigned char* name, std::size_t size, bool maybeColon)
{
    if (size == 0)
    {
        return true;
    }
    const std::string_view text(reinterpret_cast<const char*>(name), size);
    if (text == "xmlns" || text.starts_with("xmlns:"))
    {
        m_bNamespaceValue = true;
        if (++m_nDeclarations + m_nInScope > m_bounds.nMaxNamespaces)
        {
            return Refuse(rTooManyNamespaces);
        }
    }
    else if (text == "xml:id" || text == "Id" || text.ends_with(":Id"))
    {
        m_bNamespaceValue = false;
        if (++m_nIds > m_bounds.nMaxIds)
        {
            return Refuse(rTooManyIds);
        }
    }
    else
    {
        m_bNamespaceValue = false;
    }
    return AddName(name, size, maybeColon);
}

// A token the chunk ends inside: its bytes so far, of a value that counts only when short no more than four.
void CsStartTagScan::SaveToken(const unsigned char* end)
{
    if (m_eToken == Token::None)
    {
        return;
    }
    if (m_nTokenSize == 0)
    {
        m_strToken.clear();
    }
    std::size_t size = static_cast<std::size_t>(end - m_pToken);
    m_nTokenSize += size;
    if (m_eToken == Token::Value && !m_bNamespaceValue)
    {
        size = std::min(size, 4 - std::min<std::size_t>(4, m_strToken.size()));
    }
    m_strToken.append(reinterpret_cast<const char*>(m_pToken), size);
}

void CsStartTagScan::KeepTail(const unsigned char* begin, const unsigned char* end)
{
    const auto size = static_cast<std::size_t>(end - begin);
    if (size >= TailSize)
    {
        std::memcpy(m_aTail, end - TailSize, TailSize);
        m_nTail = TailSize;
        return;
    }
    const std::size_t keep = std::min(m_nTail, TailSize - size);
    std::memmove(m_aTail, m_aTail + m_nTail - keep, keep);
    std::memcpy(m_aTail + keep, begin, size);
    m_nTail = keep + size;
}

// The text before the markup whose "<" is at lt: one node more (a text may stand there), and the strings libxml2
// keeps of a text in its name dictionary: a text of at most 3 bytes, or a blank one under 60 bytes, that ends at a
// "<". libxml2 reads a carriage return before a line feed as nothing, so up to 6 and 119 bytes of the file make such
// a text. A text starts after the ">" of the markup before it: the nearest ">", unless the text holds one, so each
// ">" within that reach starts a string counted.
bool CsStartTagScan::ReadText(const unsigned char* lt, const unsigned char* begin)
{
    if (!AddNodes(1))
    {
        return false;
    }
#if defined(__SSE2__)
    // The 16 bytes before the "<" nearly always settle it: its nearest ">" is among them, or a byte that is no blank
    // ends every text libxml2 keeps. Only a blank run as long as them, or a second ">" close to the "<", is read on
    // byte by byte.
    if (lt - begin >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lt - 16));
        const auto gt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'))));
        const auto blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes)));
        if (gt == 0)
        {
            if (blanks != 0xFFFF)
            {
                return true;
            }
        }
        else
        {
            // Bit 15 is the byte before the "<"; the run after the nearest ">" is the bits above it.
            const int nearest = 31 - __builtin_clz(gt);
            const std::size_t size = static_cast<std::size_t>(15 - nearest);
            const unsigned run = 0xFFFFu & ~((2u << nearest) - 1);
            const bool returns =
                (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))) & run) != 0;
            if (size > 0 && (blanks & run) == run)
            {
                // An indentation, a line feed and spaces, is known by its length once it has been counted.
                const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
                const bool indentation =
                    lt[-static_cast<std::ptrdiff_t>(size)] == '\n' && (spaces & run) == (run & ~(2u << nearest));
                if (!indentation || (m_nIndentations >> size & 1) == 0)
                {
                    if (!AddString(lt - size, size))
                    {
                        return false;
                    }
                    m_nIndentations |= indentation ? 1u << size : 0;
                }
            }
            else if (size > 0 && (size <= 3 || (returns && size <= ShortReach)) && !AddString(lt - size, size))
            {
                return false;
            }
            if ((gt & ~(1u << nearest) & 0xFE00u) == 0)
            {
                return true;
            }
        }
    }
#endif
    return ReadTextBytes(lt, begin);
}

// ReadText a byte at a time, back from the "<" as far as a text libxml2 keeps may reach: into the tail of earlier
// chunks where the text starts in one of them.
bool CsStartTagScan::ReadTextBytes(const unsigned char* lt, const unsigned char* begin)
{
    const unsigned char* end = lt;
    auto reach = static_cast<std::size_t>(lt - begin);
    unsigned char joined[2 * TailSize];
    if (reach <= BlankReach && m_nTail > 0)
    {
        std::memcpy(joined, m_aTail, m_nTail);
        std::memcpy(joined + m_nTail, begin, reach);
        reach += m_nTail;
        end = joined + reach;
    }
    bool blank = true;
    bool returns = false;
    for (std::size_t size = 0; size < reach && size <= BlankReach; ++size)
    {
        const unsigned char c = end[-1 - static_cast<std::ptrdiff_t>(size)];
        if (c == '>')
        {
            if (size > 0 && (blank || size <= 3 || (returns && size <= ShortReach)) && !AddString(end - size, size))
            {
                return false;
            }
            blank = false;
        }
        else
        {
            blank = blank && c <= ' ';
            returns = returns || c == '\r';
        }
        if (!blank && size >= ShortReach)
        {
            break;
        }
    }
    return true;
}

void CsStartTagScan::OpenScope()
{
    m_lstScopes.push_back({m_nDepth, m_nDeclarations});
    m_nInScope += m_nDeclarations;
    m_nScopeDepth = m_nDepth;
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
    if (m_eToken != Token::None)
    {
        m_pToken = begin;
    }
    Block blocks(begin, end);
    while (p < end)
    {
        if (!(IsMarkupState() ? ReadMarkup(p, begin, end, blocks) : ReadRarePart(p, end)))
        {
            return false;
        }
    }
    SaveToken(end);
    KeepTail(begin, end);
    m_cLast = end[-1];
    return true;
}

bool CsStartTagScan::IsMarkupState() const
{
    return m_eState == State::Text || m_eState == State::Tag || m_eState == State::TagBlank || m_eState == State::Value;
}

void CsStartTagScan::CloseScope()
{
    m_nInScope -= m_lstScopes.back().nDeclarations;
    m_lstScopes.pop_back();
    m_nScopeDepth = m_lstScopes.empty() ? NoScope : m_lstScopes.back().nDepth;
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
            // The end tags before the next other "<" close their elements; of them only the text before is read.
            // (next & -next) - 1 keeps the bits below next's lowest, or all of them when there is none.
            for (std::uint64_t ends = block.nEndTags & from & ((next & (~next + 1)) - 1); ends != 0; ends &= ends - 1)
            {
                if (!ReadText(block.pBase + __builtin_ctzll(ends), begin))
                {
                    return false;
                }
                if (m_nDepth > 0 && --m_nDepth == m_nScopeDepth)
                {
                    CloseScope();
                }
            }
            if (next == 0)
            {
                p = block.pEnd;
                continue;
            }
            p = block.pBase + __builtin_ctzll(next) + 1;
            if (!ReadText(p - 1, begin))
            {
                return false;
            }
            // "!" (0x21) and "?" (0x3F) and some bytes no name starts with: the rare part reads on from here.
            if (p == end || (*p | 0x1E) == 0x3F)
            {
                state = State::Lt;
                break;
            }
            if (!OpenStartTag(p))
            {
                return false;
            }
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
                m_bTokenColon = m_bTokenColon || *p == ':';
                ++p;
                continue;
            }
            if (m_eToken != Token::None && !EndToken(p, *p))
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
                // The attribute and its text, or a namespace record.
                if (!AddNodes(2))
                {
                    return false;
                }
            }
            else if (c == '"' || c == '\'')
            {
                m_cQuote = c;
                StartToken(Token::Value, p);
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
            if (!EndToken(p, m_cQuote))
            {
                return false;
            }
            ++p;
            // A name right after a value is a fault the parser stops at; it counts as a name all the same.
            StartToken(Token::AttributeName, p);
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
        StartToken(Token::AttributeName, p);
        state = State::Tag;
    }
    m_eState = state;
    return true;
}

namespace
{
// A byte of a name in a markup declaration of the DTD (keywords such as ELEMENT are read as names too).
bool IsDeclarationNameByte(unsigned char c)
{
    return c > ' ' && std::strchr("<>\"'[]()|,?*+%;=", c) == nullptr;
}
} // namespace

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
            StartToken(Token::PiTarget, p);
            return AddNodes(1);
        }
        else if (m_iSubsetDepth > 0)
        {
            m_eState = State::Declaration;
        }
        else if (*p == '/')
        {
            ++p;
            if (m_nDepth > 0 && --m_nDepth == m_nScopeDepth)
            {
                CloseScope();
            }
            m_eState = State::Text;
        }
        else
        {
            m_eState = State::Tag;
            return OpenStartTag(p);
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
                return AddNodes(1);
            }
            return true;
        }
        // The DOCTYPE, or a declaration of its internal subset: read on as one, from this byte.
        m_eState = State::Declaration;
        return AddNodes(1);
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
        if (m_eToken == Token::PiTarget)
        {
            while (p < end && (*p > ' ') && *p != '?')
            {
                ++p;
            }
            if (p == end)
            {
                return true;
            }
            if (!EndToken(p, *p))
            {
                return false;
            }
        }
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
        const unsigned char c = *p;
        if (IsDeclarationNameByte(c))
        {
            if (m_eToken != Token::DeclarationName)
            {
                StartToken(Token::DeclarationName, p);
            }
            ++p;
            return true;
        }
        if (m_eToken == Token::DeclarationName && !EndToken(p, c))
        {
            return false;
        }
        ++p;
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
            return AddNodes(1);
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

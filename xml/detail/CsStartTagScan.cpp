// SPDX-License-Identifier: MIT
#include "xml/detail/CsStartTagScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace detail
{
namespace
{
bool IsSpace(std::uint32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that end a start tag's name: ">", "/" and the spaces.
constexpr std::array<bool, 256> NameEnds = []
{
    std::array<bool, 256> ends{};
    for (const char c : {'>', '/', ' ', '\t', '\n', '\r'})
    {
        ends[static_cast<unsigned char>(c)] = true;
    }
    return ends;
}();

std::string Upper(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Encodings in which every byte below 0x80 is the ASCII character, so that markup is seen byte by byte.
bool IsAsciiCompatible(const std::string& name)
{
    static const char* const prefixes[] = {"US-ASCII", "ASCII",    "ISO-8859-", "ISO8859-", "ISO_8859-", "ISO-LATIN-",
                                           "LATIN",    "WINDOWS-", "CP125",     "KOI8-",    "SHIFT_JIS", "EUC-JP",
                                           "EUC-KR",   "GB2312",   "GBK",       "GB18030",  "TIS-620"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* prefix) { return StartsWith(name, prefix); });
}

} // namespace

std::pair<std::size_t, std::size_t> EncodingValueIn(const std::string& text, std::size_t from, std::size_t end)
{
    const std::size_t none = std::string::npos;
    std::size_t at = text.find("encoding", from);
    if (at == none || at >= end)
    {
        return {none, 0};
    }
    at += 8;
    while (at < end && (IsSpace(static_cast<unsigned char>(text[at])) || text[at] == '='))
    {
        ++at;
    }
    if (at >= end || (text[at] != '"' && text[at] != '\''))
    {
        return {none, 0};
    }
    const std::size_t close = text.find(text[at], at + 1);
    if (close == none || close > end)
    {
        return {none, 0};
    }
    return {at + 1, close - at - 1};
}

std::string CsStartTagScan::GetMessage() const
{
    switch (m_eRefusal)
    {
    case rTooManyAttributes:
        return "A start tag holds more than " + std::to_string(MaxAttributes) + " attributes.";
    case rTooManyNamespaces:
        return "More than " + std::to_string(MaxNamespaces) + " namespace declarations are in scope at one element.";
    case rEncoding:
        return "The document's encoding is not one the program reads.";
    default:
        return "";
    }
}

bool CsStartTagScan::Refuse(Refusal refusal)
{
    m_eRefusal = refusal;
    return false;
}

bool CsStartTagScan::Feed(const char* data, std::size_t size)
{
    if (m_eRefusal != rNone)
    {
        return false;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    if (!m_bDetected)
    {
        while (m_strPending.size() < 4 && p < end)
        {
            m_strPending.push_back(static_cast<char>(*p++));
        }
        if (m_strPending.size() < 4)
        {
            return true;
        }
        m_bDetected = true;
        if (!Detect())
        {
            return false;
        }
        std::string first;
        first.swap(m_strPending);
        if (!first.empty() && !Feed(first.data(), first.size()))
        {
            return false;
        }
    }
    if (m_nWidth == 1)
    {
        while (p < end)
        {
            // Text and quoted values are passed over by memchr: most of a document's bytes are in them. A tag that
            // lies whole in the chunk is read here too where it is a plain start tag ("<name>") or an end tag, which
            // most of the rest are; anything else goes through Unit from where this stops.
            if (m_eState == State::Text && !m_bFirstUnit)
            {
                p = static_cast<const unsigned char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
                if (p == nullptr)
                {
                    return true;
                }
                const unsigned char* tag = p + 1;
                if (tag < end && *tag == '/')
                {
                    const unsigned char* close =
                        static_cast<const unsigned char*>(std::memchr(tag, '>', static_cast<std::size_t>(end - tag)));
                    if (close != nullptr)
                    {
                        CloseElement();
                        p = close + 1;
                        continue;
                    }
                }
                else if (tag < end && *tag != '!' && *tag != '?' && *tag != '>' && !IsSpace(*tag))
                {
                    // As Unit reads "<" and the name's first character.
                    m_eReturn = State::Text;
                    m_eState = State::TagName;
                    m_nAttributes = 0;
                    m_nDeclarations = 0;
                    m_bMark = false;
                    p = tag + 1;
                    continue;
                }
            }
            else if (m_eState == State::Value)
            {
                const unsigned char* quote = static_cast<const unsigned char*>(
                    std::memchr(p, static_cast<int>(m_nQuote), static_cast<std::size_t>(end - p)));
                if (quote == nullptr)
                {
                    return true;
                }
                p = quote;
            }
            else if (m_eState == State::EndTag && !m_bInDeclaration)
            {
                p = static_cast<const unsigned char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
                if (p == nullptr)
                {
                    return true;
                }
            }
            else if (m_eState == State::TagName && !m_bMark && !m_bInDeclaration)
            {
                while (p < end && !NameEnds[*p])
                {
                    ++p;
                }
                if (p == end)
                {
                    return true;
                }
                if (*p == '>')
                {
                    OpenElement();
                    ++p;
                    continue;
                }
            }
            if (!Unit(*p++))
            {
                return false;
            }
        }
        return true;
    }
    while (p < end)
    {
        m_strPending.push_back(static_cast<char>(*p++));
        if (m_strPending.size() == 2)
        {
            const std::uint32_t first = static_cast<unsigned char>(m_strPending[0]);
            const std::uint32_t second = static_cast<unsigned char>(m_strPending[1]);
            m_strPending.clear();
            if (!Unit(m_bBigEndian ? (first << 8) | second : (second << 8) | first))
            {
                return false;
            }
        }
    }
    return true;
}

bool CsStartTagScan::Detect()
{
    // As libxml2 tells the encoding by the first four bytes (XML 1.0 appendix F).
    const auto is = [this](const char* bytes, std::size_t count)
    { return m_strPending.compare(0, count, std::string(bytes, count)) == 0; };
    if (is("\x00\x00\xFE\xFF", 4) || is("\xFF\xFE\x00\x00", 4) || is("\x00\x00\x00\x3C", 4) ||
        is("\x3C\x00\x00\x00", 4) || is("\x00\x00\x3C\x00", 4) || is("\x00\x3C\x00\x00", 4) ||
        is("\x4C\x6F\xA7\x94", 4))
    {
        return Refuse(rEncoding);
    }
    if (is("\xEF\xBB\xBF", 3))
    {
        m_strPending.erase(0, 3);
    }
    else if (is("\xFE\xFF", 2) || is("\xFF\xFE", 2))
    {
        m_nWidth = 2;
        m_bBigEndian = m_strPending[0] == '\xFE';
        m_strPending.erase(0, 2);
    }
    else if (is("\x3C\x00\x3F\x00", 4) || is("\x00\x3C\x00\x3F", 4))
    {
        m_nWidth = 2;
        m_bBigEndian = m_strPending[0] == '\x00';
    }
    return true;
}

bool CsStartTagScan::ReadDeclaration(std::uint32_t c)
{
    m_strDeclaration.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const bool ended = m_strDeclaration.size() >= 2 && m_strDeclaration.compare(m_strDeclaration.size() - 2, 2, "?>") == 0;
    if (!ended && m_strDeclaration.size() < 1024)
    {
        return true;
    }
    m_bInDeclaration = false;
    if (!StartsWith(m_strDeclaration, "<?xml") || m_strDeclaration.size() < 6 ||
        !IsSpace(static_cast<unsigned char>(m_strDeclaration[5])))
    {
        return true;
    }
    // libxml2 keeps the encoding it found by the first bytes for UTF-8 and UTF-16, and switches to any other that
    // the declaration names: it must read markup as the first bytes did.
    const auto [at, length] = EncodingValueIn(m_strDeclaration, 0, m_strDeclaration.size());
    const std::string name = at != std::string::npos ? Upper(m_strDeclaration.substr(at, length)) : std::string();
    if (name.empty() || name == "UTF-8" || name == "UTF8" || name == "UTF-16" || name == "UTF16")
    {
        return true;
    }
    const bool same = m_nWidth == 1 ? IsAsciiCompatible(name)
                                    : name == (m_bBigEndian ? "UTF-16BE" : "UTF-16LE");
    return same ? true : Refuse(rEncoding);
}

bool CsStartTagScan::StartAttribute()
{
    if (++m_nAttributes > MaxAttributes)
    {
        return Refuse(rTooManyAttributes);
    }
    m_iXmlnsMatch = 0;
    return true;
}

// An element that is not empty keeps its declarations in scope until its end tag.
void CsStartTagScan::OpenElement()
{
    m_lstOpen.push_back(m_nDeclarations);
    m_nInScope += m_nDeclarations;
    m_eState = State::Text;
}

void CsStartTagScan::CloseElement()
{
    if (!m_lstOpen.empty())
    {
        m_nInScope -= m_lstOpen.back();
        m_lstOpen.pop_back();
    }
    m_eState = State::Text;
}

bool CsStartTagScan::Unit(std::uint32_t c)
{
    if (m_bFirstUnit)
    {
        m_bFirstUnit = false;
        m_bInDeclaration = c == '<';
    }
    if (m_bInDeclaration && !ReadDeclaration(c))
    {
        return false;
    }
    switch (m_eState)
    {
    case State::Text:
        if (c == '<')
        {
            m_eState = State::Lt;
            m_eReturn = State::Text;
        }
        return true;
    case State::Lt:
        if (c == '!')
        {
            m_eState = State::Bang;
            m_strMatch.clear();
        }
        else if (c == '?')
        {
            m_eState = State::Pi;
            m_bMark = false;
        }
        else if (m_eReturn == State::Declaration)
        {
            m_eState = State::Declaration;
        }
        else if (c == '/')
        {
            m_eState = State::EndTag;
        }
        else
        {
            m_eState = State::TagName;
            m_nAttributes = 0;
            m_nDeclarations = 0;
            m_bMark = false;
        }
        return true;
    case State::Bang:
    {
        m_strMatch.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        static const std::string comment = "--";
        static const std::string cdata = "[CDATA[";
        if (m_strMatch == comment)
        {
            m_eState = State::Comment;
            m_iRun = 0;
            return true;
        }
        if (m_strMatch == cdata && m_eReturn == State::Text)
        {
            m_eState = State::Cdata;
            m_iRun = 0;
            return true;
        }
        if (comment.compare(0, m_strMatch.size(), m_strMatch) == 0 ||
            (m_eReturn == State::Text && cdata.compare(0, m_strMatch.size(), m_strMatch) == 0))
        {
            return true;
        }
        // The DOCTYPE, or a declaration of its internal subset: read on as one, from this character.
        if (m_eReturn == State::Text)
        {
            m_iSubsetDepth = 0;
        }
        m_eState = State::Declaration;
        return Unit(c);
    }
    case State::Comment:
        if (c == '-')
        {
            ++m_iRun;
            return true;
        }
        if (c == '>' && m_iRun >= 2)
        {
            m_eState = m_eReturn;
        }
        m_iRun = 0;
        return true;
    case State::Cdata:
        if (c == ']')
        {
            ++m_iRun;
            return true;
        }
        if (c == '>' && m_iRun >= 2)
        {
            m_eState = State::Text;
        }
        m_iRun = 0;
        return true;
    case State::Pi:
        if (c == '>' && m_bMark)
        {
            m_eState = m_eReturn;
        }
        m_bMark = c == '?';
        return true;
    case State::Declaration:
        if (c == '"' || c == '\'')
        {
            m_nQuote = c;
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
            m_eReturn = State::Declaration;
        }
        else if (c == '>' && m_iSubsetDepth == 0)
        {
            m_eState = State::Text;
        }
        return true;
    case State::DeclarationQuote:
        if (c == m_nQuote)
        {
            m_eState = State::Declaration;
        }
        return true;
    case State::EndTag:
        if (c == '>')
        {
            CloseElement();
        }
        return true;
    case State::TagName:
    case State::InTag:
        if (c == '>')
        {
            if (m_bMark)
            {
                m_eState = State::Text;
            }
            else
            {
                OpenElement();
            }
            return true;
        }
        m_bMark = c == '/';
        if (IsSpace(c))
        {
            m_eState = State::InTag;
        }
        else if (m_eState == State::InTag && c != '/')
        {
            m_eState = State::AttributeName;
            if (!StartAttribute())
            {
                return false;
            }
            return Unit(c);
        }
        return true;
    case State::AttributeName:
        if (c == '=' || IsSpace(c) || c == '>' || c == '/')
        {
            // "xmlns" or "xmlns:prefix" declares a namespace.
            if (m_iXmlnsMatch >= 5 && ++m_nDeclarations + m_nInScope > MaxNamespaces)
            {
                return Refuse(rTooManyNamespaces);
            }
            m_eState = c == '=' ? State::AfterEquals : State::AfterName;
            return c == '>' || c == '/' ? (m_eState = State::InTag, Unit(c)) : true;
        }
        if (m_iXmlnsMatch >= 0 && m_iXmlnsMatch < 5)
        {
            m_iXmlnsMatch = c == static_cast<std::uint32_t>("xmlns"[m_iXmlnsMatch]) ? m_iXmlnsMatch + 1 : -1;
        }
        else if (m_iXmlnsMatch == 5)
        {
            m_iXmlnsMatch = c == ':' ? 6 : -1;
        }
        return true;
    case State::AfterName:
        if (IsSpace(c))
        {
            return true;
        }
        if (c == '=')
        {
            m_eState = State::AfterEquals;
            return true;
        }
        m_eState = State::InTag;
        return Unit(c);
    case State::AfterEquals:
        if (IsSpace(c))
        {
            return true;
        }
        if (c == '"' || c == '\'')
        {
            m_nQuote = c;
            m_eState = State::Value;
            return true;
        }
        m_eState = State::InTag;
        return Unit(c);
    case State::Value:
        if (c == m_nQuote)
        {
            m_eState = State::InTag;
        }
        return true;
    }
    return true;
}
} // namespace detail

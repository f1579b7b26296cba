// SPDX-License-Identifier: MIT
#include "platform/CString.h"

#include "platform/CException.h"
#include "platform/StringTable.h"
#include "platform/detail/CLocaleScope.h"
#include "platform/detail/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using platform_detail::CLocaleScope;

// Formats in two passes, one to measure and one to write. The result is a new string, so callers
// can pass arguments that point into the string they are about to replace.
std::string VFormat(LPCSTR pszFormat, va_list args)
{
    if (pszFormat == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    CLocaleScope cLocale;
    va_list copy;
    // vsnprintf consumes its argument list, so the measuring pass runs on a copy and args stays
    // fresh for the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0)
    {
        AfxThrowInvalidArgException();
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with the same
    // zero.
    std::vsnprintf(out.data(), out.size() + 1, pszFormat, args);
    return out;
}

// Length of the UTF-8 sequence at s[i], at least 1 and never past the end; a malformed byte counts as one character.
std::size_t CharLength(std::string_view s, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    // C0, C1 and everything above F4 never start a well-formed sequence, so they fall through as
    // single bytes. Surrogates and overlong three- and four-byte forms do pass here and have to be
    // caught by the caller.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        n = 2;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        n = 3;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        n = 4;
    }
    if (i + n > s.size())
    {
        return 1;
    }
    for (std::size_t k = 1; k < n; ++k)
    {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        {
            return 1;
        }
    }
    return n;
}

// A character set split into its UTF-8 characters.
class CharSet
{
public:
    // The characters are views into psz, so the caller's text must outlive the set. A null psz
    // gives an empty set that matches nothing.
    explicit CharSet(LPCSTR psz)
    {
        const std::string_view s(psz != nullptr ? psz : "");
        for (std::size_t i = 0; i < s.size();)
        {
            const std::size_t n = CharLength(s, i);
            m_chars.push_back(s.substr(i, n));
            i += n;
        }
    }

    // Length of the set's character at s[i], 0 when s[i] starts none of them.
    std::size_t MatchAt(std::string_view s, std::size_t i) const
    {
        const std::size_t n = CharLength(s, i);
        for (std::string_view c : m_chars)
        {
            if (c == s.substr(i, n))
            {
                return n;
            }
        }
        return 0;
    }

    // Length of the set's character that ends right before s[end], 0 when none does.
    std::size_t MatchBefore(std::string_view s, std::size_t end) const
    {
        // UTF-8 lengths are read from the lead byte, which is unknown when walking backwards, so
        // each character of the set is compared with the tail instead.
        for (std::string_view c : m_chars)
        {
            if (c.size() <= end && s.substr(end - c.size(), c.size()) == c)
            {
                return c.size();
            }
        }
        return 0;
    }

private:
    std::vector<std::string_view> m_chars;
};

constexpr LPCSTR kWhiteSpace = " \t\n\v\f\r";

// Number of bytes from the start position on whose characters are all in the set, or all outside
// it when including is false. It moves by whole characters, so a continuation byte is never
// compared alone.
std::size_t SpanOf(std::string_view s, std::size_t from, const CharSet& set, bool including)
{
    std::size_t i = from;
    while (i < s.size())
    {
        const std::size_t m = set.MatchAt(s, i);
        if ((m != 0) != including)
        {
            break;
        }
        i += m != 0 ? m : CharLength(s, i);
    }
    return i - from;
}

// n must come from CharLength at the same position. For C3 A9 the result is (3 << 6) | 0x29 =
// 0xE9. A malformed byte comes back as its raw value, so a caller has to check n == 1 to tell it
// from a Latin-1 character.
char32_t Decode(std::string_view s, std::size_t i, std::size_t n)
{
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (n)
    {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
        return b(0);
    }
}

// Case pairs of ASCII, Latin-1 and Latin Extended-A whose two forms have the same UTF-8 length.
char32_t ToLower(char32_t c)
{
    // Capitals and small letters lie 0x20 apart here; 0xD7 is the multiplication sign and has no
    // partner.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    {
        return c + 0x20;
    }
    if (c == 0x178)
    {
        return 0xFF;
    }
    // In these ranges the capital is the even code and the small letter follows it; in the ranges
    // tested next it is the odd one. 0x130 and 0x131 are left out because their partners are ASCII
    // letters, which are one byte shorter.
    if (((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 0)
    {
        return c + 1;
    }
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
    {
        return c + 1;
    }
    return c;
}

char32_t ToUpper(char32_t c)
{
    // Starts at 0xE0, so the sharp s at 0xDF stays as it is; 0xF7 is the division sign.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
    {
        return c - 0x20;
    }
    if (c == 0xFF)
    {
        return 0x178;
    }
    if (((c >= 0x101 && c <= 0x12F) || (c >= 0x133 && c <= 0x137) || (c >= 0x14B && c <= 0x177)) && c % 2 == 1)
    {
        return c - 1;
    }
    if (((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E)) && c % 2 == 0)
    {
        return c - 1;
    }
    return c;
}

void MapCase(std::string& s, char32_t (*map)(char32_t))
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
    {
        const std::size_t n = CharLength(s, i);
        if (n == 1)
        {
            const auto c = static_cast<unsigned char>(s[i]);
            // A stray byte of 0x80 or more is copied untouched. Mapping and encoding it would turn
            // it into a two-byte Latin-1 character.
            out += c < 0x80 ? static_cast<char>(map(c)) : s[i];
        }
        else
        {
            PlatformAppendUtf8(map(Decode(s, i, n)), out);
        }
        i += n;
    }
    s = std::move(out);
}

// Lets the callers treat a null pointer as empty text. The view borrows psz and must not outlive
// it.
std::string_view View(LPCSTR psz)
{
    return psz != nullptr ? std::string_view(psz) : std::string_view();
}

// One argument of FormatMessage, read once in argument order.
struct MessageArg
{
    // An insert without a conversion between exclamation marks is text, so %1 means the same as
    // %1!s!.
    std::string spec = "s";
    enum class Kind
    {
        Int,
        Long,
        LongLong,
        Size,
        Double,
        Pointer,
        Text
    } kind = Kind::Text;
    // Holds the integer kinds of every width, including size_t; FormatOne casts it back to the
    // width that the conversion expects.
    long long i = 0;
    double d = 0;
    const void* p = nullptr;
};

// Picks the type that va_arg must read, so it has to agree with the conversion that is printed
// later. The test for ll comes before the one for a single l, which would match both.
MessageArg::Kind KindOfSpec(const std::string& spec)
{
    const char conv = spec.empty() ? 's' : spec.back();
    if (std::strchr("eEfFgGaA", conv) != nullptr)
    {
        return MessageArg::Kind::Double;
    }
    if (conv == 'p')
    {
        return MessageArg::Kind::Pointer;
    }
    if (std::strchr("diouxXc", conv) != nullptr)
    {
        if (spec.find("ll") != std::string::npos || spec.find("I64") != std::string::npos ||
            spec.find('j') != std::string::npos)
        {
            return MessageArg::Kind::LongLong;
        }
        if (spec.find('l') != std::string::npos)
        {
            return MessageArg::Kind::Long;
        }
        if (spec.find('z') != std::string::npos)
        {
            return MessageArg::Kind::Size;
        }
        return MessageArg::Kind::Int;
    }
    return MessageArg::Kind::Text;
}

std::string FormatOne(const MessageArg& arg)
{
    std::string spec = "%" + arg.spec;
    // The Windows length prefix I64 is spelled ll by the C library.
    if (const std::size_t pos = spec.find("I64"); pos != std::string::npos)
    {
        spec.replace(pos, 3, "ll");
    }
    CLocaleScope cLocale;
    const auto print = [&](auto value)
    {
        const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
        if (n < 0)
        {
            return std::string();
        }
        std::string out(static_cast<std::size_t>(n), '\0');
        std::snprintf(out.data(), out.size() + 1, spec.c_str(), value);
        return out;
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    switch (arg.kind)
    {
    // Each case casts to the type its conversion expects, because snprintf cannot check the width
    // of a variadic argument.
    case MessageArg::Kind::Int:
        return print(static_cast<int>(arg.i));
    case MessageArg::Kind::Long:
        return print(static_cast<long>(arg.i));
    case MessageArg::Kind::LongLong:
        return print(arg.i);
    case MessageArg::Kind::Size:
        return print(static_cast<std::size_t>(arg.i));
    case MessageArg::Kind::Double:
        return print(arg.d);
    case MessageArg::Kind::Pointer:
        return print(arg.p);
    case MessageArg::Kind::Text:
        return print(arg.p != nullptr ? static_cast<const char*>(arg.p) : "(null)");
    }
#pragma GCC diagnostic pop
    return std::string();
}
} // namespace

// Writes one to four bytes by size of the code point: 0x20AC becomes E2 82 AC. Surrogates and
// values above 0x10FFFF are not checked, so the caller has to replace them first.
void PlatformAppendUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

CString::CString(LPCSTR psz) : m_str(View(psz)) {}

// Copies exactly nLength bytes, zero bytes included. A null pointer is accepted only together with
// length 0.
CString::CString(LPCSTR pch, int nLength)
{
    if (nLength < 0 || (pch == nullptr && nLength > 0))
    {
        AfxThrowInvalidArgException();
    }
    if (nLength > 0)
    {
        m_str.assign(pch, static_cast<std::size_t>(nLength));
    }
}

CString::CString(char ch, int nRepeat) : m_str(static_cast<std::size_t>(std::max(nRepeat, 0)), ch) {}

CString::CString(const char16_t* pwsz)
{
    if (pwsz != nullptr)
    {
        m_str = PlatformUtf16ToUtf8(pwsz);
    }
}

CString::CString(const char16_t* pwch, int nLength)
{
    if (nLength < 0 || (pwch == nullptr && nLength > 0))
    {
        AfxThrowInvalidArgException();
    }
    if (nLength > 0)
    {
        m_str = PlatformUtf16ToUtf8(std::u16string_view(pwch, static_cast<std::size_t>(nLength)));
    }
}

CString::CString(std::string_view sv) : m_str(sv) {}

CString::CString(const std::string& s) : m_str(s) {}

CString::CString(std::string&& s) noexcept : m_str(std::move(s)) {}

CString& CString::operator=(LPCSTR psz)
{
    m_str.assign(View(psz));
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(const char16_t* pwsz)
{
    m_str = pwsz != nullptr ? PlatformUtf16ToUtf8(pwsz) : std::string();
    return *this;
}

char CString::GetAt(int iChar) const
{
    // The index equal to the length is allowed and reads the terminating zero. SetAt refuses it,
    // because writing there would damage the terminator.
    if (iChar < 0 || iChar > GetLength())
    {
        AfxThrowInvalidArgException();
    }
    return m_str.c_str()[iChar];
}

void CString::SetAt(int iChar, char ch)
{
    if (iChar < 0 || iChar >= GetLength())
    {
        AfxThrowInvalidArgException();
    }
    m_str[static_cast<std::size_t>(iChar)] = ch;
}

CString& CString::operator+=(const CString& str)
{
    m_str += str.m_str;
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    m_str += View(psz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

void CString::Append(LPCSTR psz)
{
    m_str += View(psz);
}

void CString::Append(LPCSTR pch, int nLength)
{
    if (nLength < 0 || (pch == nullptr && nLength > 0))
    {
        AfxThrowInvalidArgException();
    }
    m_str.append(pch, static_cast<std::size_t>(nLength));
}

void CString::Append(const CString& str)
{
    m_str += str.m_str;
}

void CString::AppendChar(char ch)
{
    m_str += ch;
}

void CString::SetString(LPCSTR psz)
{
    m_str.assign(View(psz));
}

// The new text is built in a temporary first, so pch may point into this string.
void CString::SetString(LPCSTR pch, int nLength)
{
    *this = CString(pch, nLength);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...)
{
    CString format;
    // An ID that cannot be loaded leaves the string empty. The return comes before va_start, so no
    // va_end is owed.
    if (!format.LoadString(nFormatID))
    {
        Empty();
        return;
    }
    va_list args;
    va_start(args, nFormatID);
    m_str = VFormat(format, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    m_str = VFormat(pszFormat, args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args)
{
    m_str += VFormat(pszFormat, args);
}

void CString::FormatMessageArgs(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatMessageV(pszFormat, &args);
    va_end(args);
}

void CString::FormatMessageIdArgs(UINT nFormatID, ...)
{
    CString format;
    if (!format.LoadString(nFormatID))
    {
        Empty();
        return;
    }
    va_list args;
    va_start(args, nFormatID);
    FormatMessageV(format, &args);
    va_end(args);
}

// Works in two passes because arguments can only be read in order and with the right type, while
// the text may name them in any order. For "%2!d! %1" the first pass finds that 1 is text and 2 an
// int, the pointer and then the int are read, and the second pass writes them the other way round.
// The caller keeps the duty to call va_end.
void CString::FormatMessageV(LPCSTR pszFormat, va_list* pArgList)
{
    if (pszFormat == nullptr || pArgList == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    const std::string_view fmt(pszFormat);

    // First pass: which inserts there are, and the conversion of each.
    std::vector<MessageArg> argsByNumber(100);
    int maxNumber = 0;
    // Expects i on the first digit and leaves it behind the insert. At most two digits are taken,
    // so numbers stay within 1 to 99 and fit the 100 slots. An empty "!!" or an unclosed "!" is
    // not a conversion and remains as text.
    const auto readInsert = [&](std::size_t& i, int& number, std::string* spec)
    {
        number = fmt[i] - '0';
        ++i;
        if (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9')
        {
            number = number * 10 + (fmt[i] - '0');
            ++i;
        }
        if (i < fmt.size() && fmt[i] == '!')
        {
            const std::size_t end = fmt.find('!', i + 1);
            if (end != std::string_view::npos && end > i + 1)
            {
                if (spec != nullptr)
                {
                    *spec = std::string(fmt.substr(i + 1, end - i - 1));
                }
                i = end + 1;
            }
        }
    };
    for (std::size_t i = 0; i < fmt.size();)
    {
        if (fmt[i] != '%' || i + 1 >= fmt.size())
        {
            ++i;
            continue;
        }
        ++i;
        if (fmt[i] >= '1' && fmt[i] <= '9')
        {
            int number = 0;
            std::string spec = "s";
            readInsert(i, number, &spec);
            argsByNumber[static_cast<std::size_t>(number)].spec = spec;
            argsByNumber[static_cast<std::size_t>(number)].kind = KindOfSpec(spec);
            maxNumber = std::max(maxNumber, number);
        }
        else if (fmt[i] == '0')
        {
            // %0 ends the message. Both passes stop here, so inserts behind it neither count nor
            // consume an argument.
            break;
        }
        else
        {
            // Steps over the character after the %, so "%%1" is a percent sign followed by 1 and
            // not an insert.
            ++i;
        }
    }
    // Runs over every number up to the highest, also those the text never names. Those keep the
    // kind Text and are read as pointers, since the list cannot skip ahead to a later argument.
    for (int n = 1; n <= maxNumber; ++n)
    {
        MessageArg& arg = argsByNumber[static_cast<std::size_t>(n)];
        switch (arg.kind)
        {
        case MessageArg::Kind::Int:
            arg.i = va_arg(*pArgList, int);
            break;
        case MessageArg::Kind::Long:
            arg.i = va_arg(*pArgList, long);
            break;
        case MessageArg::Kind::LongLong:
            arg.i = va_arg(*pArgList, long long);
            break;
        case MessageArg::Kind::Size:
            arg.i = static_cast<long long>(va_arg(*pArgList, std::size_t));
            break;
        case MessageArg::Kind::Double:
            arg.d = va_arg(*pArgList, double);
            break;
        case MessageArg::Kind::Pointer:
        case MessageArg::Kind::Text:
            arg.p = va_arg(*pArgList, const void*);
            break;
        }
    }

    // Second pass: the text.
    std::string out;
    for (std::size_t i = 0; i < fmt.size();)
    {
        // A % at the very end has nothing to introduce and is copied as it stands.
        if (fmt[i] != '%' || i + 1 >= fmt.size())
        {
            out += fmt[i++];
            continue;
        }
        ++i;
        const char c = fmt[i];
        if (c >= '1' && c <= '9')
        {
            int number = 0;
            readInsert(i, number, nullptr);
            out += FormatOne(argsByNumber[static_cast<std::size_t>(number)]);
            continue;
        }
        if (c == '0')
        {
            break;
        }
        switch (c)
        {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            // Any other character stands for itself, which is how %% gives one percent sign and %!
            // an exclamation mark.
            out += c;
            break;
        }
        ++i;
    }
    // Assigned only after all inserts are written, so the format and the arguments may point into
    // this string.
    m_str = std::move(out);
}

int CString::Find(char ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
    {
        return -1;
    }
    const std::size_t pos = m_str.find(ch, static_cast<std::size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCSTR pszSub, int iStart) const
{
    // Unlike the search for a single character, the start may equal the length, where an empty
    // pszSub is still found.
    if (pszSub == nullptr || iStart < 0 || iStart > GetLength())
    {
        return -1;
    }
    const std::size_t pos = m_str.find(pszSub, static_cast<std::size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    const std::size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    const CharSet set(pszCharSet);
    // Advances by whole characters; stepping by bytes could look for a match in the middle of a
    // sequence.
    for (std::size_t i = 0; i < m_str.size(); i += CharLength(m_str, i))
    {
        if (set.MatchAt(m_str, i) != 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CString CString::Mid(int iFirst) const
{
    // A start beyond the end makes the count negative, which the other overload turns into 0.
    return Mid(iFirst, GetLength() - iFirst);
}

CString CString::Mid(int iFirst, int nCount) const
{
    iFirst = std::max(iFirst, 0);
    nCount = std::max(nCount, 0);
    if (iFirst > GetLength())
    {
        return CString();
    }
    // Comparing with the bytes that remain avoids the sum iFirst + nCount, which could overflow
    // for a large count. For "hello", Mid(3, 10) is cut to 2 bytes and gives "lo".
    nCount = std::min(nCount, GetLength() - iFirst);
    return CString(std::string_view(m_str).substr(static_cast<std::size_t>(iFirst), static_cast<std::size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    // Clamped before the subtraction, so a count larger than the string gives the whole string
    // rather than a negative start.
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(SpanOf(m_str, 0, CharSet(pszCharSet), true)));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    return Left(static_cast<int>(SpanOf(m_str, 0, CharSet(pszCharSet), false)));
}

// iStart carries the position from call to call, beginning at 0. On "a,,b" with "," the calls
// return "a" (iStart 2), "b" (iStart 5), then an empty string with iStart -1. Runs of delimiters
// count as one, so no empty token comes out between them. Passing the -1 back in throws.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const
{
    if (iStart < 0)
    {
        AfxThrowInvalidArgException();
    }
    if (pszTokens == nullptr || *pszTokens == '\0')
    {
        if (iStart < GetLength())
        {
            // Without delimiters the rest is returned and iStart does not move, so a loop that
            // waits for -1 must not pass an empty set.
            return Mid(iStart);
        }
    }
    else if (iStart < GetLength())
    {
        const CharSet set(pszTokens);
        const std::size_t from = static_cast<std::size_t>(iStart) + SpanOf(m_str, iStart, set, true);
        if (from < m_str.size())
        {
            const std::size_t length = SpanOf(m_str, from, set, false);
            // When the token reaches the end, a length of 1 puts iStart past the string, so the
            // next call reports the end.
            const std::size_t delimiter = from + length < m_str.size() ? set.MatchAt(m_str, from + length) : 1;
            iStart = static_cast<int>(from + length + delimiter);
            return Mid(static_cast<int>(from), static_cast<int>(length));
        }
    }
    iStart = -1;
    return CString();
}

int CString::Insert(int iIndex, char ch)
{
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(iIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int iIndex, LPCSTR psz)
{
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(iIndex), View(psz));
    return GetLength();
}

int CString::Delete(int iIndex, int nCount)
{
    iIndex = std::max(iIndex, 0);
    if (nCount > 0 && iIndex < GetLength())
    {
        // erase stops at the end of the string by itself, so nCount may be larger than what is
        // left.
        m_str.erase(static_cast<std::size_t>(iIndex), static_cast<std::size_t>(nCount));
    }
    return GetLength();
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str)
    {
        if (c == chOld)
        {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    const std::string_view from = View(pszOld);
    // An empty search text would be found at every position without advancing, so it counts as no
    // match.
    if (from.empty())
    {
        return 0;
    }
    const std::string_view to = View(pszNew);
    std::string out;
    int n = 0;
    std::size_t i = 0;
    // The search goes on behind each hit in the unchanged string, so inserted text is never
    // searched: replacing "aa" by "a" in "aaa" makes one replacement and gives "aa".
    for (std::size_t hit; (hit = m_str.find(from, i)) != std::string::npos; i = hit + from.size())
    {
        out.append(m_str, i, hit - i);
        out += to;
        ++n;
    }
    if (n > 0)
    {
        out.append(m_str, i, std::string::npos);
        m_str = std::move(out);
    }
    return n;
}

int CString::Remove(char chRemove)
{
    const std::size_t before = m_str.size();
    std::erase(m_str, chRemove);
    return static_cast<int>(before - m_str.size());
}

CString& CString::Trim()
{
    return Trim(kWhiteSpace);
}

CString& CString::Trim(char chTarget)
{
    // The character is made into a one-character set. A zero character gives an empty set, and
    // nothing is trimmed.
    const char set[2] = {chTarget, '\0'};
    return Trim(set);
}

CString& CString::Trim(LPCSTR pszTargets)
{
    TrimRight(pszTargets);
    return TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    return TrimLeft(kWhiteSpace);
}

CString& CString::TrimLeft(char chTarget)
{
    const char set[2] = {chTarget, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimLeft(LPCSTR pszTargets)
{
    m_str.erase(0, SpanOf(m_str, 0, CharSet(pszTargets), true));
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimRight(char chTarget)
{
    const char set[2] = {chTarget, '\0'};
    return TrimRight(set);
}

CString& CString::TrimRight(LPCSTR pszTargets)
{
    const CharSet set(pszTargets);
    std::size_t end = m_str.size();
    // Moves end back one matching character at a time and resizes once after the loop, so a string
    // made only of targets becomes empty.
    for (std::size_t n; end > 0 && (n = set.MatchBefore(m_str, end)) != 0;)
    {
        end -= n;
    }
    m_str.resize(end);
    return *this;
}

CString& CString::MakeLower()
{
    MapCase(m_str, ToLower);
    return *this;
}

CString& CString::MakeUpper()
{
    MapCase(m_str, ToUpper);
    return *this;
}

// Reverses whole characters and keeps the bytes inside each in order, so the text stays readable
// UTF-8: 61 C3 A9 becomes C3 A9 61.
CString& CString::MakeReverse()
{
    std::string out(m_str.size(), '\0');
    std::size_t end = out.size();
    for (std::size_t i = 0; i < m_str.size();)
    {
        const std::size_t n = CharLength(m_str, i);
        end -= n;
        std::memcpy(out.data() + end, m_str.data() + i, n);
        i += n;
    }
    m_str = std::move(out);
    return *this;
}

int CString::Compare(LPCSTR psz) const
{
    // strcmp stops at the first zero byte, so text behind an embedded zero does not count.
    // operator-style null handling applies too: a null psz compares as empty.
    return std::strcmp(m_str.c_str(), psz != nullptr ? psz : "");
}

int CString::CompareNoCase(LPCSTR psz) const
{
    CString a(*this);
    CString b(psz);
    // Works on lowered copies, so only the case pairs known to ToLower are treated as equal.
    return a.MakeLower().Compare(b.MakeLower());
}

int CString::Collate(LPCSTR psz) const
{
    // strcoll follows the collation locale the process has set, so the order can differ from that
    // of Compare.
    return std::strcoll(m_str.c_str(), psz != nullptr ? psz : "");
}

int CString::CollateNoCase(LPCSTR psz) const
{
    CString a(*this);
    CString b(psz);
    return a.MakeLower().Collate(b.MakeLower());
}

LPSTR CString::GetBuffer()
{
    return m_str.data();
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < 0)
    {
        AfxThrowInvalidArgException();
    }
    if (static_cast<std::size_t>(nMinBufLength) > m_str.size())
    {
        // Growing the string itself gives the caller room to write, but its length then includes
        // the padding zeros until ReleaseBuffer cuts it. A smaller request leaves the string as it
        // is.
        m_str.resize(static_cast<std::size_t>(nMinBufLength));
    }
    return m_str.data();
}

LPSTR CString::GetBufferSetLength(int nLength)
{
    if (nLength < 0)
    {
        AfxThrowInvalidArgException();
    }
    m_str.resize(static_cast<std::size_t>(nLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0)
    {
        // A negative length means that the text ends at the first zero byte: after GetBuffer(260)
        // and a write of "abc" the length becomes 3. The search is bounded by the size in case no
        // zero was written.
        m_str.resize(strnlen(m_str.c_str(), m_str.size()));
    }
    else
    {
        // Can only shorten; a length beyond the current size is cut to it.
        m_str.resize(std::min(static_cast<std::size_t>(nNewLength), m_str.size()));
    }
}

void CString::ReleaseBufferSetLength(int nNewLength)
{
    ReleaseBuffer(nNewLength);
}

void CString::Preallocate(int nLength)
{
    m_str.reserve(static_cast<std::size_t>(std::max(nLength, 0)));
}

void CString::FreeExtra()
{
    m_str.shrink_to_fit();
}

BOOL CString::LoadString(UINT nID)
{
    return StringTable::Lookup(nID, *this);
}

BSTR CString::AllocSysString() const
{
    // The length is passed on explicitly, so embedded zeros survive. The caller owns the returned
    // string and has to free it with SysFreeString.
    const std::u16string wide = PlatformUtf8ToUtf16(m_str);
    BSTR bstr = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (bstr == nullptr)
    {
        AfxThrowMemoryException();
    }
    return bstr;
}

BSTR CString::SetSysString(BSTR* pbstr) const
{
    if (pbstr == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    // The new string is allocated before the old one is freed, so when the allocation throws,
    // *pbstr still holds its old value. The returned pointer is the same string as *pbstr, not a
    // second one to free.
    BSTR bstr = AllocSysString();
    SysFreeString(*pbstr);
    *pbstr = bstr;
    return bstr;
}

CString operator+(const CString& str1, const CString& str2)
{
    CString s(str1);
    s += str2;
    return s;
}

CString operator+(const CString& str1, LPCSTR psz2)
{
    CString s(str1);
    s += psz2;
    return s;
}

CString operator+(LPCSTR psz1, const CString& str2)
{
    CString s(psz1);
    s += str2;
    return s;
}

CString operator+(const CString& str1, char ch2)
{
    CString s(str1);
    s += ch2;
    return s;
}

CString operator+(char ch1, const CString& str2)
{
    CString s(ch1);
    s += str2;
    return s;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1)
{
    // With a null second text, %2 in the pattern is left as it stands.
    AfxFormatString2(rString, nIDS, lpsz1, nullptr);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2)
{
    CString pattern;
    rString.Empty();
    if (!pattern.LoadString(nIDS))
    {
        return;
    }
    std::string out;
    const std::string& p = pattern.Str();
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        // Only one digit is looked at, so "%10" is the first text followed by 0. The pattern is
        // walked once, and a %1 inside an inserted text is not expanded again.
        if (p[i] == '%' && i + 1 < p.size() && (p[i + 1] == '1' || (p[i + 1] == '2' && lpsz2 != nullptr)))
        {
            out += View(p[i + 1] == '1' ? lpsz1 : lpsz2);
            ++i;
        }
        else
        {
            out += p[i];
        }
    }
    rString = CString(out);
}

std::u16string PlatformUtf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
    {
        const std::size_t n = CharLength(utf8, i);
        char32_t cp = Decode(utf8, i, n);
        // Replaces what CharLength lets through: stray bytes, encoded surrogates, values above
        // 0x10FFFF and overlong forms. Each of them becomes a single U+FFFD, whatever its length
        // in bytes.
        if ((n == 1 && cp >= 0x80) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || (n == 3 && cp < 0x800) ||
            (n == 4 && cp < 0x10000))
        {
            cp = 0xFFFD;
        }
        platform_detail::AppendUtf16(cp, out);
        i += n;
    }
    return out;
}

std::string PlatformUtf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
        {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The second unit is skipped because it has been used.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            // A surrogate without its partner has no valid UTF-8 form, so it is replaced before
            // PlatformAppendUtf8, which does not check.
            cp = 0xFFFD;
        }
        PlatformAppendUtf8(cp, out);
    }
    return out;
}

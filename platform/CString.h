// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Bstr.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

#include <concepts>
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

// The framework's narrow string. It always holds UTF-8 (the platform's ANSI code page). Lengths and positions count
// bytes, as the framework's narrow string counts single-byte characters; character sets (Trim, FindOneOf, Span*,
// Tokenize) are matched by whole UTF-8 characters, so no operation taking a set cuts a character in two.
// Formatting never depends on the process locale: numbers are written as in the C locale.
class PLATFORM_API CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    CString(char ch, int nRepeat = 1);
    // UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
    CString(const char16_t* pwsz);
    CString(const char16_t* pwch, int nLength);
    explicit CString(std::string_view sv);
    explicit CString(const std::string& s);
    explicit CString(std::string&& s) noexcept;
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);
    CString& operator=(const char16_t* pwsz);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // Index 0 to GetLength() (the terminator); anything else raises CInvalidArgException.
    char GetAt(int iChar) const;
    // Index 0 to GetLength() - 1; anything else raises CInvalidArgException.
    void SetAt(int iChar, char ch);
    template <std::integral I> char operator[](I iChar) const { return GetAt(static_cast<int>(iChar)); }

    LPCSTR GetString() const { return m_str.c_str(); }
    operator LPCSTR() const { return m_str.c_str(); }
    const std::string& Str() const { return m_str; }

    CString& operator+=(const CString& str);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);
    void Append(LPCSTR psz);
    void Append(LPCSTR pch, int nLength);
    void Append(const CString& str);
    void AppendChar(char ch);
    void SetString(LPCSTR psz);
    void SetString(LPCSTR pch, int nLength);

    // printf rules in the C locale, whatever LC_NUMERIC says.
    void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // The format is the string-table text of nFormatID; an empty result when the identifier is missing.
    void Format(UINT nFormatID, ...);
    void FormatV(LPCSTR pszFormat, va_list args) __attribute__((format(printf, 2, 0)));
    void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(LPCSTR pszFormat, va_list args) __attribute__((format(printf, 2, 0)));

    // Message formatting with numbered inserts: "%1" to "%99" take the argument of that number, by default a
    // const char* text; "%1!d!" gives the insert its own printf conversion. "%%" is a percent sign, "%n" a line
    // feed, "%0" ends the message, "%." "%!" and "% " give the character. Every argument must be the type its
    // inserts name (a text unless stated); an argument number that is never used is taken as a pointer.
    // A CString argument is passed on as its text.
    template <typename... Args> void FormatMessage(LPCSTR pszFormat, const Args&... args)
    {
        FormatMessageArgs(pszFormat, PassedAsText(args)...);
    }
    template <typename... Args> void FormatMessage(UINT nFormatID, const Args&... args)
    {
        FormatMessageIdArgs(nFormatID, PassedAsText(args)...);
    }
    void FormatMessageV(LPCSTR pszFormat, va_list* pArgList);

    int Find(char ch, int iStart = 0) const;
    int Find(LPCSTR pszSub, int iStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    // The next token after iStart, skipping leading delimiters; iStart moves past the token's delimiter, and
    // becomes -1 (with an empty result) when no token is left. A negative iStart raises CInvalidArgException.
    CString Tokenize(LPCSTR pszTokens, int& iStart) const;

    int Insert(int iIndex, char ch);
    int Insert(int iIndex, LPCSTR psz);
    int Delete(int iIndex, int nCount = 1);
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char chRemove);

    // Without a set: white space (space, \t, \n, \v, \f, \r).
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    // ASCII and the Latin letters of U+00C0 to U+017F (all Czech and Slovak letters); other text stays.
    CString& MakeLower();
    CString& MakeUpper();
    // Reverses the characters, keeping each UTF-8 sequence intact.
    CString& MakeReverse();

    // Byte order of the UTF-8 texts (that is code-point order): negative, 0 or positive.
    int Compare(LPCSTR psz) const;
    // Compare after MakeLower of both.
    int CompareNoCase(LPCSTR psz) const;
    // Collation of the process locale (strcoll).
    int Collate(LPCSTR psz) const;
    int CollateNoCase(LPCSTR psz) const;

    // Room for at least nMinBufLength bytes plus a terminator; ReleaseBuffer must follow before other members.
    LPSTR GetBuffer();
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nLength);
    // -1 takes the length from the terminator.
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    void Preallocate(int nLength);
    void FreeExtra();

    // The text of nID from the current string table; FALSE (and the string unchanged) when there is none.
    BOOL LoadString(UINT nID);

    // UTF-16 copy; the caller frees it with SysFreeString.
    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;

private:
    template <typename T> static auto PassedAsText(const T& value)
    {
        if constexpr (std::is_same_v<T, CString>)
        {
            return value.GetString();
        }
        else if constexpr (std::is_array_v<T>)
        {
            return static_cast<const std::remove_extent_t<T>*>(value);
        }
        else
        {
            return value;
        }
    }
    void FormatMessageArgs(LPCSTR pszFormat, ...);
    void FormatMessageIdArgs(UINT nFormatID, ...);

    std::string m_str;
};

PLATFORM_API CString operator+(const CString& str1, const CString& str2);
PLATFORM_API CString operator+(const CString& str1, LPCSTR psz2);
PLATFORM_API CString operator+(LPCSTR psz1, const CString& str2);
PLATFORM_API CString operator+(const CString& str1, char ch2);
PLATFORM_API CString operator+(char ch1, const CString& str2);

inline bool operator==(const CString& a, const CString& b)
{
    return a.Str() == b.Str();
}
inline bool operator==(const CString& a, LPCSTR b)
{
    return a.Compare(b) == 0;
}
inline bool operator<(const CString& a, const CString& b)
{
    return a.Str() < b.Str();
}
inline bool operator<(const CString& a, LPCSTR b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(LPCSTR a, const CString& b)
{
    return b.Compare(a) > 0;
}
inline bool operator>(const CString& a, const CString& b)
{
    return b < a;
}
inline bool operator<=(const CString& a, const CString& b)
{
    return !(b < a);
}
inline bool operator>=(const CString& a, const CString& b)
{
    return !(a < b);
}

template <> struct std::hash<CString>
{
    std::size_t operator()(const CString& s) const noexcept { return std::hash<std::string>{}(s.Str()); }
};

// Loads nIDS and replaces "%1" with lpsz1 (and "%2" with lpsz2) in rString; rString is empty when nIDS is missing.
PLATFORM_API void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
PLATFORM_API void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);

// UTF-8 <-> UTF-16 helpers used by CString and the code-page layer; invalid sequences become U+FFFD.
PLATFORM_API std::u16string PlatformUtf8ToUtf16(std::string_view utf8);
PLATFORM_API std::string PlatformUtf16ToUtf8(std::u16string_view utf16);
// Appends the UTF-8 form of one code point; the caller passes a value below 0x110000.
PLATFORM_API void PlatformAppendUtf8(char32_t cp, std::string& out);

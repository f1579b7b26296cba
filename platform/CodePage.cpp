// SPDX-License-Identifier: MIT
#include "platform/CodePage.h"

#include "platform/CString.h"
#include "platform/detail/Utf16.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
// One value per thread, so a failure on one thread does not show on another. Successful calls
// leave it alone, so it is meaningful only right after a call that reported failure.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// Returns 0, the failure value of both conversion functions, so they can record the error and
// leave in one statement. GetCPInfo uses only the recording and returns FALSE itself.
int Fail(DWORD error)
{
    t_lastError = error;
    return 0;
}

// A single-byte code page: the character of every byte (U+FFFF where undefined) and the byte of every character.
struct SingleByteTable
{
    // Stays false when iconv_open fails. The entry remains in the map all the same, so that code
    // page is refused for the rest of the process without a second attempt.
    bool loaded = false;
    std::array<char16_t, 256> toWide{};
    std::unordered_map<char16_t, unsigned char> fromWide;
};

// This doubles as the list of supported single-byte code pages: a null result makes TableOf refuse
// the number. A page added here must use one byte per character, because TableOf probes each byte
// alone.
const char* IconvName(UINT codePage)
{
    switch (codePage)
    {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 852:
        return "CP852";
    case 1250:
        return "CP1250";
    case 1252:
        return "CP1252";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    default:
        return nullptr;
    }
}

bool IsUtf8(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_UTF8;
}

// Built once per code page by asking iconv for each byte on its own.
const SingleByteTable* TableOf(UINT codePage)
{
    // Never destroyed: conversions may still run while static objects of other libraries are destroyed.
    static std::mutex& mutex = *new std::mutex;
    // References to elements of an unordered_map survive later insertions, so a pointer returned
    // for one code page stays valid while tables for others are added.
    static std::unordered_map<UINT, SingleByteTable>& tables = *new std::unordered_map<UINT, SingleByteTable>;
    const char* name = IconvName(codePage);
    if (name == nullptr)
    {
        return nullptr;
    }
    // Held while a table is filled, so a second thread asking for the same page waits for the
    // finished table. Nothing changes a table afterwards, which is why callers read it without the
    // lock.
    std::lock_guard lock(mutex);
    auto [it, inserted] = tables.try_emplace(codePage);
    SingleByteTable& table = it->second;
    if (inserted)
    {
        // Naming the byte order keeps iconv from writing a byte order mark, which would upset the
        // two-byte test below.
        iconv_t cd = iconv_open("UTF-16LE", name);
        if (cd != reinterpret_cast<iconv_t>(-1))
        {
            for (int b = 0; b < 256; ++b)
            {
                char in = static_cast<char>(b);
                unsigned char out[8] = {};
                char* pin = &in;
                char* pout = reinterpret_cast<char*>(out);
                std::size_t inLeft = 1;
                std::size_t outLeft = sizeof(out);
                // Returns the descriptor to its initial state, so a byte that failed cannot
                // influence the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                const std::size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
                char16_t c = 0xFFFF;
                // A byte counts as defined only if it was consumed and gave exactly one UTF-16
                // unit; otherwise it keeps the U+FFFF mark.
                if (r != static_cast<std::size_t>(-1) && inLeft == 0 && sizeof(out) - outLeft == 2)
                {
                    // In code page 1252 byte 0x80 is the euro sign: out holds AC 20, which gives
                    // 0x20AC.
                    c = static_cast<char16_t>(out[0] | (out[1] << 8));
                }
                table.toWide[static_cast<std::size_t>(b)] = c;
                if (c != 0xFFFF)
                {
                    // If two bytes mean the same character, try_emplace keeps the first, so the
                    // lower byte is used for encoding.
                    table.fromWide.try_emplace(c, static_cast<unsigned char>(b));
                }
            }
            iconv_close(cd);
            table.loaded = true;
        }
    }
    return table.loaded ? &table : nullptr;
}

// Decodes UTF-8 to UTF-16; false on malformed input when `strict`.
bool DecodeUtf8(const unsigned char* s, std::size_t n, bool strict, std::u16string& out)
{
    for (std::size_t i = 0; i < n;)
    {
        const unsigned char b = s[i];
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80)
        {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F5
        // upwards would exceed U+10FFFF. For all of these len stays 0, which marks the byte as
        // malformed.
        if (b >= 0xC2 && b <= 0xDF)
        {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        }
        else if (b >= 0xE0 && b <= 0xEF)
        {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        std::size_t k = 1;
        // Stops at the first byte that is not a continuation, leaving k as the number of bytes
        // that belong together.
        for (; len != 0 && k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k)
        {
            // For E2 82 AC, cp goes from 0x2 to 0x82 and then to 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The comparison with min rejects overlong forms: E0 80 80 decodes to 0, below the 0x800
        // that needs three bytes. Surrogate values are not characters and are refused as well.
        if (len == 0 || k != len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            if (strict)
            {
                return false;
            }
            out += u'\uFFFD';
            // Skips only the bytes already examined, so E2 82 41 gives one U+FFFD and then a
            // normal 'A'.
            i += len == 0 ? 1 : k;
            continue;
        }
        platform_detail::AppendUtf16(cp, out);
        i += len;
    }
    return true;
}

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

BOOL IsValidCodePage(UINT CodePage)
{
    // For a single-byte page this builds the table on first use, so the answer also covers whether
    // iconv knows the page.
    return IsUtf8(CodePage) || TableOf(CodePage) != nullptr ? TRUE : FALSE;
}

BOOL GetCPInfo(UINT CodePage, CPINFO* lpCPInfo)
{
    if (lpCPInfo == nullptr || !IsValidCodePage(CodePage))
    {
        Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Clearing everything leaves LeadByte all zero, meaning that no lead byte ranges are reported,
    // not even for UTF-8.
    std::memset(lpCPInfo, 0, sizeof(*lpCPInfo));
    lpCPInfo->MaxCharSize = IsUtf8(CodePage) ? 4 : 1;
    lpCPInfo->DefaultChar[0] = '?';
    return TRUE;
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, WCHAR* lpWideCharStr,
                        int cchWideChar)
{
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr))
    {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // With -1 the terminating zero is converted too, so the result is terminated. With an explicit
    // length no zero is added.
    const std::size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    const bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
    std::u16string wide;
    // Enough for every input: no UTF-8 sequence gives more units than it has bytes, and a
    // single-byte page gives one unit per byte.
    wide.reserve(n);
    if (IsUtf8(CodePage))
    {
        if (!DecodeUtf8(bytes, n, strict, wide))
        {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
    }
    else
    {
        const SingleByteTable* table = TableOf(CodePage);
        if (table == nullptr)
        {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            char16_t c = table->toWide[bytes[i]];
            if (c == 0xFFFF)
            {
                if (strict)
                {
                    return Fail(ERROR_NO_UNICODE_TRANSLATION);
                }
                c = bytes[i] >= 0x80 && bytes[i] <= 0x9F ? static_cast<char16_t>(bytes[i]) : u'\uFFFD';
            }
            wide += c;
        }
    }
    // Asked only after the whole conversion, so a size query reports malformed input in strict
    // mode just as a real call does.
    if (cchWideChar == 0)
    {
        return static_cast<int>(wide.size());
    }
    if (wide.size() > static_cast<std::size_t>(cchWideChar))
    {
        // The caller's buffer is still untouched here; a result that does not fit is never partly
        // written.
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const WCHAR* lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar)
{
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && lpMultiByteStr == nullptr))
    {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::size_t n = 0;
    if (cchWideChar == -1)
    {
        while (lpWideCharStr[n] != 0)
        {
            ++n;
        }
        ++n;
    }
    else
    {
        n = static_cast<std::size_t>(cchWideChar);
    }
    const bool strict = (dwFlags & WC_ERR_INVALID_CHARS) != 0;
    std::string out;
    out.reserve(n);
    if (lpUsedDefaultChar != nullptr)
    {
        *lpUsedDefaultChar = FALSE;
    }
    if (IsUtf8(CodePage))
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            char32_t cp = lpWideCharStr[i];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
                lpWideCharStr[i + 1] <= 0xDFFF)
            {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
                // consumes the second unit.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00);
                ++i;
            }
            else if (cp >= 0xD800 && cp <= 0xDFFF)
            {
                // WC_ERR_INVALID_CHARS has an effect only in this UTF-8 branch; the single-byte
                // branch uses the default character instead.
                if (strict)
                {
                    return Fail(ERROR_NO_UNICODE_TRANSLATION);
                }
                cp = 0xFFFD;
            }
            PlatformAppendUtf8(cp, out);
        }
    }
    else
    {
        const SingleByteTable* table = TableOf(CodePage);
        if (table == nullptr)
        {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        const char defaultChar = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
        for (std::size_t i = 0; i < n; ++i)
        {
            const char16_t c = lpWideCharStr[i];
            if (auto it = table->fromWide.find(c); it != table->fromWide.end())
            {
                out += static_cast<char>(it->second);
            }
            else if (c >= 0x80 && c <= 0x9F && table->toWide[c] == 0xFFFF)
            {
                // The C1 controls that MultiByteToWideChar makes of undefined bytes go back to those bytes.
                out += static_cast<char>(c);
            }
            else
            {
                // A surrogate pair stands for one character: one default character for both units.
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
                    lpWideCharStr[i + 1] <= 0xDFFF)
                {
                    // Skips the low half, so U+1F600 becomes one "?" and not two.
                    ++i;
                }
                out += defaultChar;
                if (lpUsedDefaultChar != nullptr)
                {
                    *lpUsedDefaultChar = TRUE;
                }
            }
        }
    }
    if (cbMultiByte == 0)
    {
        return static_cast<int>(out.size());
    }
    if (out.size() > static_cast<std::size_t>(cbMultiByte))
    {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

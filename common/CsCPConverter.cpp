// SPDX-License-Identifier: MIT
#include "common/CsCPConverter.h"

#include "common/CsEncodingDetector.h"
#include "common/CsText.h"
#include "platform/CodePage.h"

#include <cstdlib>
#include <vector>

// Converts narrow text from one code page to another in two steps, first to UTF-16 and from there
// to the target, and offers helpers around the same platform calls. Each conversion asks for the
// needed size first and then converts into a buffer of that size. Lengths are requested with a
// count of -1, so they include the terminating zero and a text ends at its first zero byte.
// Encoding detection is separate: it passes the byte length along and only maps the detector's
// answer to a code page.
CString CsCPConverter::Convert(int targetCodePage, const CString& text, int sourceCodePage)
{
    if (text.IsEmpty() || targetCodePage == sourceCodePage || !IsSupportedCodePage(targetCodePage) ||
        !IsSupportedCodePage(sourceCodePage))
    {
        return text;
    }
    const int wideLength = WideLength(text, sourceCodePage);
    if (wideLength <= 0)
    {
        return CString();
    }
    // The terminator is part of the size: "abc" gives wideLength 4.
    std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
    if (MultiByteToWideChar(static_cast<UINT>(sourceCodePage), 0, text.GetString(), -1, wide.data(), wideLength) <= 0)
    {
        return CString();
    }
    const UINT target = static_cast<UINT>(targetCodePage);
    const int length = WideCharToMultiByte(target, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
    {
        return CString();
    }
    std::vector<char> narrow(static_cast<size_t>(length), '\0');
    // wideLength covers the terminating zero, so the zero is converted too and the result fits the
    // length measured with -1.
    WideCharToMultiByte(target, 0, wide.data(), wideLength, narrow.data(), length, nullptr, nullptr);
    // The length comes from the terminating zero.
    return CString(narrow.data());
}

CString CsCPConverter::AnsiToUtf8(const CString& text)
{
    return Convert(cpUtf8, text, cpAnsi);
}

CString CsCPConverter::Utf8ToAnsi(const CString& text)
{
    return Convert(cpAnsi, text, cpUtf8);
}

BOOL CsCPConverter::IsSupportedCodePage(int codePage)
{
    // The list is checked first, so a page that the platform knows but the system does not accept
    // is refused. GetCPInfo then has the last word on a listed page.
    switch (codePage)
    {
    case cpAnsi:
    case cpOem437:
    case cpOem850:
    case cpOem852:
    case cpWindows1250:
    case cpWindows1252:
    case cpIso8859_1:
    case cpIso8859_2:
    case cpUtf8:
        break;
    default:
        return FALSE;
    }
    CPINFO info{};
    return GetCPInfo(static_cast<UINT>(codePage), &info);
}

int CsCPConverter::WideLength(const CString& text, int codePage)
{
    return MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.GetString(), -1, nullptr, 0);
}

int CsCPConverter::ToWide(const CString& text, WCHAR* buffer, int units, int codePage)
{
    if (buffer == nullptr || units <= 0)
    {
        return 0;
    }
    const int full = WideLength(text, codePage);
    if (full <= 0)
    {
        return 0;
    }
    // Capping at the full length makes the return value exact. "abcd" needs 5 units: room for 10
    // gives 5, while room for 3 copies "ab", adds the zero and gives 3.
    if (units > full)
    {
        units = full;
    }
    // The whole text is converted into a temporary buffer first, because MultiByteToWideChar fails
    // on a short buffer instead of cutting the text.
    std::vector<WCHAR> wide(static_cast<size_t>(full));
    if (MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.GetString(), -1, wide.data(), full) <= 0)
    {
        return 0;
    }
    for (int i = 0; i < units - 1; ++i)
    {
        buffer[i] = wide[static_cast<size_t>(i)];
    }
    buffer[units - 1] = 0;
    return units;
}

CString CsCPConverter::UnicodeEscapeToText(const CString& text, int codePage)
{
    if (text.GetLength() < 3 || text.GetLength() > 6 || text.Find("\\u") != 0)
    {
        return CString();
    }
    CString digits(text);
    // TrimLeft takes a set of characters, not a prefix; digits are in neither, so the number stays
    // whole.
    digits.TrimLeft("\\u");
    if (!CsText::IsDigits(digits))
    {
        return CString();
    }
    const WCHAR unit[2] = {static_cast<WCHAR>(std::atoi(digits.GetString()) & 0xFFFF), 0};
    const UINT target = static_cast<UINT>(codePage);
    const int length = WideCharToMultiByte(target, 0, unit, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
    {
        return CString();
    }
    // The second call converts one unit without its terminator; the zero-filled buffer supplies
    // the end of the string.
    std::vector<char> narrow(static_cast<size_t>(length) + 1, '\0');
    WideCharToMultiByte(target, 0, unit, 1, narrow.data(), length, nullptr, nullptr);
    return CString(narrow.data());
}

int CsCPConverter::DetectEncoding(const CString& bytes)
{
    const CsEncodingDetector detector;
    switch (detector.Detect(reinterpret_cast<const BYTE*>(bytes.GetString()), static_cast<UINT>(bytes.GetLength())))
    {
    case CsEncodingDetector::EncAnsi:
    case CsEncodingDetector::EncAscii:
        return cpAnsi;
    case CsEncodingDetector::EncUtf8Bom:
    case CsEncodingDetector::EncUtf8:
        return cpUtf8;
    default:
        return -1;
    }
}

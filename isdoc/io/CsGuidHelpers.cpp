// SPDX-License-Identifier: MIT
#include "isdoc/io/CsGuidHelpers.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"

#include <uuid/uuid.h>

#include <cstring>

namespace
{
// Converts between GUID structures and hexadecimal texts, with one path helper at the end. The
// text forms are built by FormatGuid, and those without hyphens come from removing them
// afterwards. Parsing goes the other way: IsGuidText checks the whole text, then HexToWord and
// HexToByte, both thin wrappers of this template, read it in groups of four and two digits. An
// output parameter is assigned only after the text has passed its check, so a failed call leaves
// the caller's value alone.
template <class T> int HexToValue(const CString& text, T& value)
{
    if (!CsText::IsHexDigits(text))
    {
        return FALSE;
    }
    T result = 0;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const char c = text[i];
        // Setting bit 0x20 makes a capital letter small, so 'B' and 'b' both give 11. This holds
        // only because the text was checked to be hexadecimal.
        const int digit = (c >= '0' && c <= '9') ? c - '0' : ((c | 0x20) - 'a' + 10);
        // The cast drops the bits above T's width: "1A2" read into a BYTE goes 01, 1A, A2.
        result = static_cast<T>((result << 4) | static_cast<T>(digit));
    }
    value = result;
    return TRUE;
}

GUID FromUuid(const uuid_t uuid)
{
    // libuuid gives the RFC 4122 byte order: the first three fields big-endian.
    GUID guid{};
    // Shifts make the result independent of the machine's byte order: bytes 12 34 56 78 give
    // 0x12345678, which FormatGuid prints in that same order.
    guid.Data1 = (DWORD(uuid[0]) << 24) | (DWORD(uuid[1]) << 16) | (DWORD(uuid[2]) << 8) | DWORD(uuid[3]);
    guid.Data2 = static_cast<WORD>((uuid[4] << 8) | uuid[5]);
    guid.Data3 = static_cast<WORD>((uuid[6] << 8) | uuid[7]);
    std::memcpy(guid.Data4, uuid + 8, 8);
    return guid;
}

GUID NewGuid()
{
    uuid_t uuid;
    uuid_generate_random(uuid);
    return FromUuid(uuid);
}
} // namespace

CString FormatGuid(const GUID& guid)
{
    CString text;
    // Zero padding keeps each group at its fixed width, which IsGuidText and ParseGuidText rely
    // on: a Data1 of 0x1A becomes 0000001A.
    text.Format("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                guid.Data4[7]);
    return text;
}

CString FormatGuidWithoutHyphens(const GUID& guid)
{
    CString text = FormatGuid(guid);
    text.Remove('-');
    return text;
}

CString NewGuidText()
{
    return FormatGuid(NewGuid());
}

CString NewGuidTextWithoutHyphens()
{
    return FormatGuidWithoutHyphens(NewGuid());
}

CString EmptyGuidText()
{
    return FormatGuid(GUID{});
}

CString EmptyGuidTextWithoutHyphens()
{
    return FormatGuidWithoutHyphens(GUID{});
}

int IsNullGuid(const GUID& guid)
{
    return guid.Data1 == 0 && guid.Data2 == 0 && guid.Data3 == 0 &&
                   std::memcmp(guid.Data4, GUID{}.Data4, sizeof(guid.Data4)) == 0
               ? TRUE
               : FALSE;
}

int IsGuidText(const CString& text)
{
    CString upper = text;
    upper.MakeUpper();
    const int length = upper.GetLength();
    if (length != 32 && length != 36)
    {
        return FALSE;
    }
    for (int i = 0; i < length; ++i)
    {
        const char c = upper[i];
        // Places count from 0 and exist only in the long form; in a text of 32 characters a hyphen
        // fails as a non-digit.
        const bool hyphenPlace = length == 36 && (i == 8 || i == 13 || i == 18 || i == 23);
        if (hyphenPlace ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
        {
            return FALSE;
        }
    }
    return TRUE;
}

int ParseGuidText(const CString& text, GUID& guid)
{
    if (!IsGuidText(text))
    {
        return FALSE;
    }
    // Both accepted forms now have exactly 32 digits, so the fixed offsets below are in range and
    // the conversions cannot fail.
    CString digits = text;
    digits.Remove('-');
    GUID parsed{};
    WORD high = 0;
    WORD low = 0;
    HexToWord(digits.Mid(0, 4), high);
    HexToWord(digits.Mid(4, 4), low);
    // Data1 is twice as wide as a WORD, so it is joined from two halves: 1234 and 5678 give
    // 0x12345678.
    parsed.Data1 = (DWORD(high) << 16) | low;
    HexToWord(digits.Mid(8, 4), parsed.Data2);
    HexToWord(digits.Mid(12, 4), parsed.Data3);
    for (int i = 0; i < 8; ++i)
    {
        HexToByte(digits.Mid(16 + 2 * i, 2), parsed.Data4[i]);
    }
    guid = parsed;
    return TRUE;
}

int IsNullGuidText(const CString& text)
{
    GUID guid{};
    // A text that is not a GUID also gives FALSE, so FALSE alone does not mean that the text holds
    // a GUID.
    return ParseGuidText(text, guid) && IsNullGuid(guid) ? TRUE : FALSE;
}

int HexToByte(const CString& text, BYTE& value)
{
    return HexToValue(text, value);
}

int HexToWord(const CString& text, WORD& value)
{
    return HexToValue(text, value);
}

CString GuidToShortCode(const GUID& guid)
{
    CString code = FormatGuidWithoutHyphens(guid).Left(9);
    for (int i = 0; i < code.GetLength(); ++i)
    {
        const char c = code[i];
        if (c >= 'A' && c <= 'F')
        {
            // Letters share digits with 0 to 5, so different GUIDs can give the same code:
            // 1A2B3C4D5 becomes 102132435.
            code.SetAt(i, static_cast<char>('0' + (c - 'A')));
        }
    }
    return code;
}

CString ChangeExtension(const CString& path, const CString& extension)
{
    return CsFileUtils::JoinNameAndExtension(CsFileUtils::RemoveExtension(path), extension);
}

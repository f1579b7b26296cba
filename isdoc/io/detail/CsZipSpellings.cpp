// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipSpellings.h"

#include "common/CsCPConverter.h"
#include "isdoc/io/detail/CsZipEntryRules.h"
#include "isdoc/io/detail/CsZipFormat.h"

#include <algorithm>

namespace
{
// 4.4.2.2: the systems in "version made by".
constexpr unsigned HostMsDos = 0;
constexpr unsigned HostOs2 = 6;
constexpr unsigned HostNtfs = 11;

// Info-ZIP unzip's table from the DOS code page (850) to ISO 8859-1, for the bytes 0x80 to 0xFF: it writes the
// result as it stands, and box drawing becomes "+", "-" and "|"-like bytes, so that names of different letters meet.
// Sixteen bytes to a row, as in a chart of the code page.
// clang-format off
constexpr unsigned char InfoZipOemToIso[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xC1, 0xC2, 0xC0, 0xA9, 0xA6, 0xA6, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE, 0xCF, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xCC, 0xAF,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0xA6, 0xA0,
};
// clang-format on

// Whether unzip converts the name from the DOS code page, with the UTF-8 flag or without it: every name from MS-DOS
// (but for versions 2.5, 2.6 and 4.0 with Unix attributes, which it takes for PKZIP on a Unix-like system) and OS/2,
// and from NTFS at version 5.0 (Info-ZIP zip 2.x and 3.0 on Windows), as the central directory record says: a name
// its local header spells otherwise is written as the record spells it. A Unicode Path field in the record stops it,
// and so does any extra field in the record of a flagged name.
bool InfoZipConverts(const CsZipSpellings::Header& header)
{
    const unsigned host = header.nVersionMadeBy >> 8;
    const unsigned version = header.nVersionMadeBy & 0xFF;
    const bool unixAttributes = (header.nExternal & 0xFFFF0000u) != 0;
    if (header.bUnicodePath || ((header.nFlags & CsZipFormat::FlagUtf8) != 0 && header.bExtraFields))
    {
        return false;
    }
    return (host == HostMsDos && !(unixAttributes && (version == 25 || version == 26 || version == 40))) ||
           host == HostOs2 || (host == HostNtfs && version == 50);
}

std::string FromCodePage(const std::string& raw, int codePage)
{
    return CsCPConverter::Convert(CsCPConverter::cpUtf8, CString(raw), codePage).Str();
}
} // namespace

bool CsZipSpellings::MaySpellOtherwise(const std::string& raw)
{
    return std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool CsZipSpellings::Changes(Reader reader, const Header& header)
{
    if (reader == srInfoZip)
    {
        return InfoZipConverts(header) || header.strRaw.find('\xFF') != std::string::npos;
    }
    return (header.nFlags & CsZipFormat::FlagUtf8) == 0;
}

std::string CsZipSpellings::LibraryName(const std::string& raw, unsigned flags)
{
    if ((flags & CsZipFormat::FlagUtf8) != 0 || CsZipEntryRules::IsValidUtf8(raw))
    {
        return raw;
    }
    return FromCodePage(raw, CsCPConverter::cpOem437);
}

std::string CsZipSpellings::Spelling(Reader reader, const Header& header)
{
    const std::string& raw = header.strRaw;
    const bool flagged = (header.nFlags & CsZipFormat::FlagUtf8) != 0;
    switch (reader)
    {
    case srInfoZip:
    {
        std::string written = raw;
        if (InfoZipConverts(header))
        {
            for (char& c : written)
            {
                const unsigned char byte = static_cast<unsigned char>(c);
                c = byte >= 0x80 ? static_cast<char>(InfoZipOemToIso[byte - 0x80]) : c;
            }
        }
        // On Unix it keeps bytes 0x80 to 0xFE of a name and drops 0xFF: parts may then be empty or "..".
        written.erase(std::remove(written.begin(), written.end(), '\xFF'), written.end());
        return written;
    }
    case srPython:
        return flagged ? raw : FromCodePage(raw, CsCPConverter::cpOem437);
    case srWindowsCzech:
        return flagged ? raw : FromCodePage(raw, CsCPConverter::cpOem852);
    case srCount:
        break;
    }
    return raw;
}

// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipSpellings.h"

#include "common/CsCPConverter.h"
#include "isdoc/io/detail/CsZipEntryRules.h"
#include "isdoc/io/detail/CsZipFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string_view>

namespace
{
using CsZipFormat::HostMsDos;
using CsZipFormat::HostNtfs;
using CsZipFormat::HostOs2;
using CsZipFormat::HostUnix;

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

// Each byte of every code page a reader reads names in, as UTF-8: made once by the converter, so that a name is
// converted by lookups alone (a package of thousands of long names is read in each of them).
struct Character
{
    unsigned char nLength = 0;
    char lstBytes[4] = {};
};

const std::array<Character, 256>& CharactersOf(int codePage)
{
    static const std::map<int, std::array<Character, 256>> tables = []
    {
        std::map<int, std::array<Character, 256>> made;
        for (const int page :
             {CsCPConverter::cpOem437, CsCPConverter::cpOem850, CsCPConverter::cpOem852, CsCPConverter::cpWindows1250,
              CsCPConverter::cpWindows1252, CsCPConverter::cpIso8859_1, CsCPConverter::cpIso8859_2})
        {
            std::array<Character, 256>& table = made[page];
            for (int byte = 1; byte < 256; ++byte)
            {
                const CString character(std::string(1, static_cast<char>(byte)));
                const std::string text = CsCPConverter::Convert(CsCPConverter::cpUtf8, character, page).Str();
                Character& entry = table[static_cast<std::size_t>(byte)];
                entry.nLength = static_cast<unsigned char>(std::min(text.size(), sizeof entry.lstBytes));
                std::copy(text.begin(), text.begin() + entry.nLength, entry.lstBytes);
            }
        }
        return made;
    }();
    return tables.at(codePage);
}

std::string FromCodePage(const std::string& raw, int codePage)
{
    const std::array<Character, 256>& characters = CharactersOf(codePage);
    std::string text(raw.size() * sizeof(Character::lstBytes), '\0');
    char* out = text.data();
    for (const char c : raw)
    {
        const Character& character = characters[static_cast<unsigned char>(c)];
        std::memcpy(out, character.lstBytes, sizeof character.lstBytes);
        out += character.nLength;
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsFolderName(const std::string& name)
{
    return !name.empty() && name.back() == '/';
}

// unzip's own rules for the last part of a file's name on Unix (mapname): unless -V is given, a ";" followed by
// digits only, or by nothing, is a VMS version and goes; a part then left as "." or ".." is written "_" or "__".
// An empty part is no file: unzip skips the entry.
std::string::size_type VmsVersionAt(const std::string& name)
{
    const std::string::size_type part = name.rfind('/') + 1;
    const std::string::size_type semicolon = name.rfind(';');
    if (semicolon == std::string::npos || semicolon < part ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(semicolon) + 1, name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
    {
        return std::string::npos;
    }
    return semicolon;
}

void WriteLastPartAsUnzip(std::string& name)
{
    const std::string::size_type at = VmsVersionAt(name);
    if (at != std::string::npos)
    {
        name.erase(at);
    }
    const std::string::size_type part = name.rfind('/') + 1;
    if (name.compare(part, std::string::npos, ".") == 0 || name.compare(part, std::string::npos, "..") == 0)
    {
        name.replace(part, std::string::npos, name.size() - part, '_');
    }
}

// The code page a reader of one reads a name without the flag in.
int CodePageOf(CsZipSpellings::Reader reader)
{
    switch (reader)
    {
    case CsZipSpellings::srOem850:
        return CsCPConverter::cpOem850;
    case CsZipSpellings::srAnsi1252:
        return CsCPConverter::cpWindows1252;
    case CsZipSpellings::srIso8859_1:
        return CsCPConverter::cpIso8859_1;
    case CsZipSpellings::srIso8859_2:
        return CsCPConverter::cpIso8859_2;
    default:
        return CsCPConverter::cpWindows1250;
    }
}

// Python's zipfile on Windows drops what ntpath.splitdrive takes for a drive: any first character before a colon.
std::string WithoutDrive(const std::string& name)
{
    if (name.empty())
    {
        return name;
    }
    const std::size_t first = static_cast<std::size_t>(CsZipEntryRules::Utf8StepAt(name, 0).nLength);
    return name.size() > first && name[first] == ':' ? name.substr(first + 1) : name;
}

// The characters Windows forbids in a name but for the colon, which names a stream: Python's zipfile and .NET (with
// the colon) and 7-Zip write each as "_", the others fail to write the file.
bool IsForbiddenOnWindows(char c)
{
    return c == '<' || c == '>' || c == '|' || c == '"' || c == '?' || c == '*';
}

// Windows' path rules on a name read as UTF-8: the forbidden characters as above, then each part without its trailing
// dots and spaces, which Windows drops from a path's parts as it opens them (Python's zipfile drops the dots itself).
// A folder's name keeps its final "/". colon: the reader writes a colon as "_" too (Python, .NET).
std::string WindowsPath(const std::string& name, bool colon)
{
    // Each byte as it is written, without the colon's "_" and with it.
    static const std::array<std::array<char, 256>, 2> mapped = []
    {
        std::array<std::array<char, 256>, 2> made{};
        for (unsigned byte = 0; byte < 256; ++byte)
        {
            const char c = static_cast<char>(byte);
            made[0][byte] = IsForbiddenOnWindows(c) ? '_' : c;
            made[1][byte] = IsForbiddenOnWindows(c) || c == ':' ? '_' : c;
        }
        return made;
    }();
    const std::array<char, 256>& table = mapped[colon ? 1 : 0];
    std::string written(name.size(), '\0');
    char* const begin = written.data();
    char* out = begin;
    // Where the written part's trailing dots and spaces begin.
    char* kept = begin;
    for (const char c : name)
    {
        if (c == '/')
        {
            out = kept;
            *out++ = '/';
            kept = out;
            continue;
        }
        *out++ = table[static_cast<unsigned char>(c)];
        kept = c == '.' || c == ' ' ? kept : out;
    }
    written.resize(static_cast<std::size_t>(kept - begin));
    return written;
}

// The name as UTF-8 decoders that replace what is no UTF-8 read it (.NET's, after the Unicode standard's practice
// for U+FFFD, 3.9): each maximal subpart of an ill-formed sequence, or each byte that starts none, as one U+FFFD.
std::string Utf8WithReplacement(const std::string& raw)
{
    std::string text;
    text.reserve(raw.size() + 8);
    for (std::size_t i = 0; i < raw.size();)
    {
        const CsZipEntryRules::Utf8Step step = CsZipEntryRules::Utf8StepAt(raw, i);
        if (step.bWellFormed)
        {
            text.append(raw, i, step.nLength);
        }
        else
        {
            text += "\xEF\xBF\xBD";
        }
        i += step.nLength;
    }
    return text;
}

bool EqualsAsciiNoCase(std::string_view text, std::string_view upper)
{
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](char a, char b)
                      { return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b; });
}

// Whether Windows opens a device for a part of a path: the part up to its first dot, without trailing spaces, is
// one of the reserved names of devices, whatever the case and whatever follows the dot (Microsoft's "Naming Files,
// Paths, and Namespaces"; COM and LPT with the digits 0 to 9 and the superscripts 1 to 3).
bool IsDeviceName(std::string_view part)
{
    // Most parts end the test at their first letter.
    const char first = part.empty() ? '\0' : static_cast<char>(part[0] | 0x20);
    if (!(first == 'c' || first == 'p' || first == 'a' || first == 'n' || first == 'l'))
    {
        return false;
    }
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ')
    {
        base.remove_suffix(1);
    }
    if (EqualsAsciiNoCase(base, "CON") || EqualsAsciiNoCase(base, "PRN") || EqualsAsciiNoCase(base, "AUX") ||
        EqualsAsciiNoCase(base, "NUL") || EqualsAsciiNoCase(base, "CONIN$") || EqualsAsciiNoCase(base, "CONOUT$"))
    {
        return true;
    }
    if (base.size() < 4 ||
        !(EqualsAsciiNoCase(base.substr(0, 3), "COM") || EqualsAsciiNoCase(base.substr(0, 3), "LPT")))
    {
        return false;
    }
    const std::string_view number = base.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

// 7-Zip's rules on Windows for each part of a name read as UTF-8 (ExtractingFilePath.cpp): the characters Windows
// forbids and the colon as "_", each trailing dot or space as "_", and "_" before a part that names a device (CON, PRN,
// AUX, NUL, alone or before a dot; COM and LPT with a digit, alike). A folder's name keeps its final "/".
std::string SevenZipPath(const std::string& name)
{
    std::string written;
    written.reserve(name.size() + 4);
    std::string::size_type start = 0;
    while (start < name.size())
    {
        const std::string::size_type slash = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, slash - start);
        for (char& c : part)
        {
            c = c == ':' || IsForbiddenOnWindows(c) ? '_' : c;
        }
        for (std::string::size_type end = part.size(); end > 0 && (part[end - 1] == '.' || part[end - 1] == ' '); --end)
        {
            part[end - 1] = '_';
        }
        const std::string_view base = std::string_view(part).substr(0, part.find('.'));
        const bool device =
            EqualsAsciiNoCase(base, "CON") || EqualsAsciiNoCase(base, "PRN") || EqualsAsciiNoCase(base, "AUX") ||
            EqualsAsciiNoCase(base, "NUL") ||
            (base.size() == 4 &&
             (EqualsAsciiNoCase(base.substr(0, 3), "COM") || EqualsAsciiNoCase(base.substr(0, 3), "LPT")) &&
             base[3] >= '0' && base[3] <= '9');
        written += device ? "_" + part : part;
        if (slash < name.size())
        {
            written.push_back('/');
        }
        start = slash + 1;
    }
    return written;
}

// Whether a part may be a device's name before its spelling is made: it begins with the letters of one.
bool MayBeDeviceName(std::string_view part)
{
    // Most parts end the test at their first letter.
    const char first = part.empty() ? '\0' : static_cast<char>(part[0] | 0x20);
    if (part.size() < 3 || !(first == 'c' || first == 'p' || first == 'a' || first == 'n' || first == 'l'))
    {
        return false;
    }
    const std::string_view start = part.substr(0, 3);
    return EqualsAsciiNoCase(start, "CON") || EqualsAsciiNoCase(start, "PRN") || EqualsAsciiNoCase(start, "AUX") ||
           EqualsAsciiNoCase(start, "NUL") || EqualsAsciiNoCase(start, "COM") || EqualsAsciiNoCase(start, "LPT");
}

// How 7-Zip on Czech Windows reads a name without the flag (ZipItem.cpp, GetUnicodeString and GetCodePage): as the
// Unicode Path field gives it, which the library takes only where it repeats the name as UTF-8; as UTF-8 from Unix
// when the bytes are valid UTF-8; else in the OEM code page from MS-DOS, NTFS and Unix and the ANSI one otherwise.
std::string SevenZipName(const CsZipSpellings::Header& header)
{
    const unsigned host = header.nVersionMadeBy >> 8;
    if (header.bUnicodePath || (host == HostUnix && CsZipEntryRules::IsValidUtf8(header.strRaw)))
    {
        return header.strRaw;
    }
    return FromCodePage(header.strRaw, host == HostMsDos || host == HostNtfs || host == HostUnix
                                           ? CsCPConverter::cpOem852
                                           : CsCPConverter::cpWindows1250);
}
} // namespace

CsZipSpellings::Traits CsZipSpellings::TraitsOf(const std::string& name)
{
    Traits traits;
    std::string::size_type start = 0;
    const std::string::size_type size = name.size();
    for (std::string::size_type i = 0; i <= size; ++i)
    {
        const char c = i < size ? name[i] : '/';
        if (c == '/')
        {
            traits.bWindows = traits.bWindows || (i > start && (name[i - 1] == '.' || name[i - 1] == ' ')) ||
                              MayBeDeviceName(std::string_view(name).substr(start, i - start));
            start = i + 1;
        }
        else if (static_cast<unsigned char>(c) >= 0x80)
        {
            traits.bPastAscii = true;
        }
        else if (c == ';')
        {
            traits.bSemicolon = true;
        }
        else if (c == ':' || IsForbiddenOnWindows(c))
        {
            traits.bWindows = true;
        }
    }
    return traits;
}
bool CsZipSpellings::MaySpellOtherwise(const Header& header)
{
    const Traits& traits = header.traits;
    return traits.bPastAscii || traits.bSemicolon || traits.bWindows;
}

bool CsZipSpellings::Changes(Reader reader, const Header& header)
{
    const std::string& raw = header.strRaw;
    const bool flagged = (header.nFlags & CsZipFormat::FlagUtf8) != 0;
    const Traits& traits = header.traits;
    switch (reader)
    {
    case srInfoZip:
        return (traits.bPastAscii && (InfoZipConverts(header) || raw.find('\xFF') != std::string::npos)) ||
               (traits.bSemicolon && !IsFolderName(raw) && VmsVersionAt(raw) != std::string::npos);
    case srPython:
        return !flagged && traits.bPastAscii;
    case srWindowsCzech:
    case srPythonWindows:
    case srSevenZipWindows:
    case srAnsi1250:
    case srOem850:
    case srAnsi1252:
    case srIso8859_1:
    case srIso8859_2:
        return (!flagged && traits.bPastAscii) || traits.bWindows;
    case srDotNetWindows:
        return (!flagged && traits.bPastAscii && !CsZipEntryRules::IsValidUtf8(raw)) || traits.bWindows;
    case srCount:
        break;
    }
    return false;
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
        if (!IsFolderName(raw))
        {
            WriteLastPartAsUnzip(written);
        }
        return written;
    }
    case srPython:
        return flagged || IsAscii(raw) ? raw : FromCodePage(raw, CsCPConverter::cpOem437);
    case srWindowsCzech:
        return WindowsPath(flagged || IsAscii(raw) ? raw : FromCodePage(raw, CsCPConverter::cpOem852), false);
    case srPythonWindows:
        return WindowsPath(WithoutDrive(flagged || IsAscii(raw) ? raw : FromCodePage(raw, CsCPConverter::cpOem437)),
                           true);
    case srSevenZipWindows:
        return SevenZipPath(flagged || IsAscii(raw) ? raw : SevenZipName(header));
    case srDotNetWindows:
        return WindowsPath(flagged || IsAscii(raw) ? raw : Utf8WithReplacement(raw), true);
    case srAnsi1250:
    case srOem850:
    case srAnsi1252:
    case srIso8859_1:
    case srIso8859_2:
        return WindowsPath(flagged || IsAscii(raw) ? raw : FromCodePage(raw, CodePageOf(reader)), false);
    case srCount:
        break;
    }
    return raw;
}

bool CsZipSpellings::ReachesNoPlainFile(Reader reader, const std::string& spelling, bool folder)
{
    if (!folder && (spelling.empty() || spelling.back() == '/'))
    {
        return true;
    }
    if (!OnWindows(reader))
    {
        return false;
    }
    if (spelling.find(':') != std::string::npos)
    {
        return true;
    }
    std::string::size_type start = 0;
    while (start < spelling.size())
    {
        const std::string::size_type slash = std::min(spelling.find('/', start), spelling.size());
        if (IsDeviceName(std::string_view(spelling).substr(start, slash - start)))
        {
            return true;
        }
        start = slash + 1;
    }
    return false;
}

bool CsZipSpellings::IsShortNameForm(std::string_view part)
{
    // The base of at most eight characters ends in "~" and digits, an extension of at most three follows one dot.
    const std::string_view::size_type dot = part.find('.');
    const std::string_view base = part.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
    const std::string_view::size_type tilde = base.rfind('~');
    return base.size() <= 8 && extension.size() <= 3 && extension.find('.') == std::string_view::npos &&
           tilde != std::string_view::npos && tilde + 1 < base.size() &&
           std::all_of(base.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, base.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool CsZipSpellings::GetsShortAlias(std::string_view part)
{
    // An 8.3 name, whatever the case of its letters, is its own short name: a base of one to eight characters and an
    // extension of at most three after one dot, of the characters a short name may hold.
    const std::string_view::size_type dot = part.find('.');
    const std::string_view base = part.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
    const auto allowed = [](char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
    };
    const bool shortName = !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
                           (dot == std::string_view::npos || !extension.empty()) &&
                           std::all_of(base.begin(), base.end(), allowed) &&
                           std::all_of(extension.begin(), extension.end(), allowed);
    return !shortName;
}

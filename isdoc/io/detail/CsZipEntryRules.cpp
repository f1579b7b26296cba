// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipEntryRules.h"

#include "isdoc/io/detail/CsZipFormat.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <string_view>

using CsZipFormat::U16;
using CsZipFormat::U32;

namespace
{
// 4.5.2: the extra fields by their header IDs.
constexpr unsigned FieldZip64 = 0x0001;
constexpr unsigned FieldUnicodePath = 0x7075;
constexpr unsigned FieldInfoZipAttributes = 0x6c78;
// The MS-DOS and Windows attributes in the lower half of the external attributes.
constexpr std::uint32_t AttributeVolumeLabel = 0x08;
constexpr std::uint32_t AttributeFolder = 0x10;
// 4.4.2.2: the systems in "version made by" whose volume-label attribute unzip honours.
using CsZipFormat::HostAtari;
using CsZipFormat::HostMsDos;
using CsZipFormat::HostNtfs;
using CsZipFormat::HostOs2;
constexpr std::uint32_t AttributeReparsePoint = 0x400;

// NTFS and exFAT take a name of at most 255 UTF-16 units, and none of the other file systems a package is extracted
// onto takes a longer one by that count: HFS+ holds 255 units of the name decomposed, Linux's file systems 255 bytes
// (a reader there fails to write a longer one, which leads it nowhere). A path of at most 1024 bytes leaves room for
// the folder it is extracted into within PATH_MAX.
constexpr std::size_t MaxPartLength = 255;
constexpr std::size_t MaxNameLength = 1024;

// The part's length in UTF-16 units, as NTFS counts it; bytes that are no UTF-8 (a reader's spelling in a code page)
// one unit each.
std::size_t Utf16Length(const std::string& name, std::size_t start, std::size_t end)
{
    std::size_t units = 0;
    for (std::size_t i = start; i < end;)
    {
        const CsZipEntryRules::Utf8Step step = CsZipEntryRules::Utf8StepAt(name, i);
        units += step.bWellFormed && step.nLength == 4 ? 2 : 1;
        i += step.bWellFormed ? step.nLength : 1;
    }
    return units;
}

// The only version of the Unicode Path field (Info-ZIP's appnote, 4.6.9).
constexpr unsigned UnicodePathVersion = 1;

std::uint32_t NameCrc(const std::string& name)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
}

bool IsPlainPart(std::string_view part)
{
    return !part.empty() && part != "." && part != "..";
}
} // namespace

bool CsZipEntryRules::IsValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const Utf8Step step = Utf8StepAt(text, i);
        if (!step.bWellFormed)
        {
            return false;
        }
        i += step.nLength;
    }
    return true;
}

CsZipEntryRules::Utf8Step CsZipEntryRules::Utf8StepAt(const std::string& text, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
    {
        return {1, true};
    }
    // The lead byte gives the length and the range the second byte must fall in (Unicode 15, table 3-7).
    std::size_t extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
    {
        extra = 1;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        extra = 2;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        extra = 3;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return {1, false};
    }
    std::size_t taken = 1;
    while (taken <= extra && i + taken < text.size())
    {
        const unsigned char next = static_cast<unsigned char>(text[i + taken]);
        if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF))
        {
            break;
        }
        ++taken;
    }
    return {taken, taken == extra + 1};
}

CsZipDamage::Reason CsZipEntryRules::CheckName(const std::string& raw, unsigned flags)
{
    if (std::any_of(raw.begin(), raw.end(),
                    [](char c)
                    { return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F; }))
    {
        return CsZipDamage::zdControlCharacter;
    }
    // 4.4.4 bit 11 and appendix D: under the flag the name is UTF-8.
    if ((flags & CsZipFormat::FlagUtf8) != 0 && !IsValidUtf8(raw))
    {
        return CsZipDamage::zdNameNotUtf8;
    }
    return CsZipDamage::zdNone;
}

CsZipDamage::Reason CsZipEntryRules::CheckPath(const std::string& name)
{
    // 4.4.17.1: a relative path with forward slashes, no drive or device letter; a folder's name ends with "/".
    const bool driveLetter = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    if (name.empty() || name.find('\\') != std::string::npos || name[0] == '/' || driveLetter)
    {
        return CsZipDamage::zdNotPlainPath;
    }
    const std::size_t end = name.back() == '/' ? name.size() - 1 : name.size();
    bool tooLong = name.size() > MaxNameLength;
    std::size_t start = 0;
    while (start <= end)
    {
        const std::size_t slash = std::min(name.find('/', start), end);
        if (!IsPlainPart(std::string_view(name).substr(start, slash - start)))
        {
            return CsZipDamage::zdNotPlainPath;
        }
        tooLong = tooLong || (slash - start > MaxPartLength && Utf16Length(name, start, slash) > MaxPartLength);
        start = slash + 1;
    }
    return tooLong ? CsZipDamage::zdNameTooLong : CsZipDamage::zdNone;
}

CsZipDamage::Reason CsZipEntryRules::CheckFlags(unsigned flags)
{
    if ((flags & CsZipFormat::FlagStrongEncryption) != 0)
    {
        return CsZipDamage::zdStrongEncryption;
    }
    constexpr unsigned known = CsZipFormat::FlagEncrypted | CsZipFormat::FlagCompressionOptions |
                               CsZipFormat::FlagDescriptor | CsZipFormat::FlagUtf8;
    return (flags & ~known) != 0 ? CsZipDamage::zdUnknownFlags : CsZipDamage::zdNone;
}

CsZipDamage::Reason CsZipEntryRules::CheckAttributes(std::uint32_t external, unsigned versionMadeBy, bool folder)
{
    const unsigned host = versionMadeBy >> 8;
    if ((external & AttributeVolumeLabel) != 0 &&
        (host == HostMsDos || host == HostAtari || host == HostOs2 || host == HostNtfs))
    {
        return CsZipDamage::zdVolumeLabel;
    }
    const std::uint32_t mode = external >> 16;
    const std::uint32_t type = mode & S_IFMT;
    if ((type != 0 && type != S_IFREG && type != S_IFDIR) || (external & AttributeReparsePoint) != 0 ||
        (!folder && (mode & (S_ISUID | S_ISGID)) != 0))
    {
        return CsZipDamage::zdSpecialFile;
    }
    if (!folder && (type == S_IFDIR || (external & AttributeFolder) != 0))
    {
        return CsZipDamage::zdFolderAttributes;
    }
    return CsZipDamage::zdNone;
}

CsZipDamage::Reason CsZipEntryRules::CheckExtraFields(const unsigned char* extra, std::size_t length,
                                                      const std::string& rawName, CsZipDamage::Reason misfit,
                                                      const unsigned char*& zip64, std::size_t& zip64Length,
                                                      bool& unicodePath)
{
    zip64 = nullptr;
    zip64Length = 0;
    unicodePath = false;
    // Fewer than four bytes left over are padding some writers leave.
    std::size_t at = 0;
    while (length - at >= 4)
    {
        const unsigned id = U16(extra + at);
        const std::size_t size = U16(extra + at + 2);
        const unsigned char* data = extra + at + 4;
        if (size > length - at - 4)
        {
            return misfit;
        }
        if (id == FieldZip64)
        {
            if (zip64 != nullptr)
            {
                return misfit;
            }
            zip64 = data;
            zip64Length = size;
        }
        // The Unicode Path field: a version byte, the CRC-32 of the header's name, then the name in UTF-8. A name
        // the library reads in code page 437 is another name than the field's, even of the same bytes.
        if (id == FieldUnicodePath)
        {
            if (size < 5 || data[0] != UnicodePathVersion || U32(data + 1) != NameCrc(rawName) ||
                std::string(reinterpret_cast<const char*>(data + 5), size - 5) != rawName || !IsValidUtf8(rawName))
            {
                return CsZipDamage::zdUnicodePath;
            }
            unicodePath = true;
        }
        if (id == FieldInfoZipAttributes)
        {
            return CsZipDamage::zdExtraAttributes;
        }
        at += 4 + size;
    }
    return CsZipDamage::zdNone;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "IoTestSupport.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Debian's libhfsp (libhfsp-dev): HFS+'s comparison of two names of at most 255 UTF-16 units, by Apple's table. Its
// headers are not self-contained; the two declarations it takes are these.
extern "C"
{
    struct ZipFsHfspName
    {
        std::uint16_t nLength;
        std::uint16_t lstUnits[255];
    };
    std::int32_t fast_unicode_compare(const ZipFsHfspName* first, const ZipFsHfspName* second);
}

// How the case-insensitive file systems compare names, each from a source of its own and none from the library: NTFS
// by the upcase table an NTFS volume is formatted with (mkntfs of ntfs-3g formats one in a file, ntfscat reads its
// $UpCase), HFS+ by libhfsp's comparison (Apple's table), APFS by ICU's full case folding of the decomposed name.
namespace ZipFileSystems
{
// The UTF-16 units of UTF-8 text.
inline std::u16string Utf16(const std::string& text)
{
    std::u16string units;
    const icu::UnicodeString string = icu::UnicodeString::fromUTF8(text);
    units.assign(reinterpret_cast<const char16_t*>(string.getBuffer()), static_cast<std::size_t>(string.length()));
    return units;
}

// The $UpCase table of a volume mkntfs formats, read once.
inline const std::vector<char16_t>& NtfsUpcase()
{
    static const std::vector<char16_t> table = []
    {
        std::vector<char16_t> units;
        IoTest::ScratchFolder scratch;
        const std::string image = scratch.PathOf("ntfs.img");
        const std::string table = scratch.PathOf("upcase.bin");
        const std::string command = "truncate -s 4M '" + image + "' && mkntfs -F -q -f '" + image +
                                    "' >/dev/null 2>&1 && ntfscat '" + image + "' '$UpCase' > '" + table + "'";
        if (std::system(command.c_str()) != 0)
        {
            ADD_FAILURE() << "mkntfs or ntfscat failed: tools/install-deps.sh installs ntfs-3g";
            return units;
        }
        const std::string bytes = IoTest::ReadFile(table);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
        EXPECT_EQ(0x10000u, units.size());
        return units;
    }();
    return table;
}

// What NTFS compares in the place of a unit.
inline char16_t NtfsUpcaseOf(char16_t unit)
{
    const std::vector<char16_t>& table = NtfsUpcase();
    return unit < table.size() ? table[unit] : unit;
}

// What HFS+ compares in the place of a unit (0: nothing), asked of libhfsp: the difference it gives between the unit
// and the empty name.
inline char16_t HfsFoldOf(char16_t unit)
{
    const ZipFsHfspName one{1, {unit}};
    const ZipFsHfspName empty{0, {0}};
    return static_cast<char16_t>(-fast_unicode_compare(&one, &empty));
}

inline icu::UnicodeString Decomposed(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? nfd->normalize(text, status) : text;
}

// The name as NTFS compares it: each unit upcased.
inline std::u16string AsNtfs(const std::string& name)
{
    std::u16string units = Utf16(name);
    for (char16_t& unit : units)
    {
        unit = NtfsUpcaseOf(unit);
    }
    return units;
}

// As HFS+ compares it: decomposed, each unit folded, the ignored ones left out.
inline std::u16string AsHfsPlus(const std::string& name)
{
    const icu::UnicodeString decomposed = Decomposed(icu::UnicodeString::fromUTF8(name));
    std::u16string units;
    for (int i = 0; i < decomposed.length(); ++i)
    {
        const char16_t folded = HfsFoldOf(decomposed.charAt(i));
        if (folded != 0)
        {
            units.push_back(folded);
        }
    }
    return units;
}

// As APFS compares it: decomposed, fully case folded, decomposed again.
inline std::string AsApfs(const std::string& name)
{
    icu::UnicodeString text = Decomposed(icu::UnicodeString::fromUTF8(name));
    text.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    Decomposed(text).toUTF8String(out);
    return out;
}

// True when some case-insensitive file system takes the two names for one; names that are no UTF-8 (a reader's
// spelling in a code page) only when their bytes differ in the case of ASCII letters.
inline bool OneName(const std::string& first, const std::string& second)
{
    if (first == second)
    {
        return true;
    }
    const bool utf8 = g_utf8_validate(first.data(), static_cast<gssize>(first.size()), nullptr) != 0 &&
                      g_utf8_validate(second.data(), static_cast<gssize>(second.size()), nullptr) != 0;
    if (!utf8)
    {
        const auto lower = [](std::string text)
        {
            for (char& c : text)
            {
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            return text;
        };
        return lower(first) == lower(second);
    }
    return AsNtfs(first) == AsNtfs(second) || AsHfsPlus(first) == AsHfsPlus(second) || AsApfs(first) == AsApfs(second);
}
} // namespace ZipFileSystems

// SPDX-License-Identifier: MIT
#include "common/CsTextMarks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace
{
struct Range
{
    char32_t first;
    char32_t last;
};

// Unicode's bidirectional formatting characters: ALM, LRM and RLM, the embeddings and overrides with their end (PDF),
// and the isolates with theirs (PDI). In order, as every table here.
constexpr Range TextRanges[] = {{0x061C, 0x061C}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}};

// Unicode 15.0: General_Category Cc, Cf, Zl and Zp, and Default_Ignorable_Code_Point, merged, without TAB, LF and CR.
constexpr Range IdentifierRanges[] = {
    {0x0000, 0x0008},   {0x000B, 0x000C},   {0x000E, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},
    {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Unicode 15.0: the blocks that hold every character of the bidirectional classes R, AL and AN but the marks above
// (their few other characters change nothing: a test that answers TRUE only isolates a text that needed none).
constexpr Range RightToLeftRanges[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF},
};

// For each lead byte of a two-byte UTF-8 sequence (0xC0 to 0xDF), whether a code point it starts lies in one of the
// ranges: a character whose lead starts none (the letters of Czech and Slovak among them) is passed by its bytes.
template <std::size_t N> constexpr std::array<bool, 32> TwoByteLeads(const Range (&ranges)[N])
{
    std::array<bool, 32> leads{};
    for (std::size_t lead = 0; lead < leads.size(); ++lead)
    {
        const char32_t first = static_cast<char32_t>(lead << 6);
        const char32_t last = first + 0x3F;
        for (const Range& range : ranges)
        {
            leads[lead] = leads[lead] || (range.first <= last && range.last >= first);
        }
    }
    return leads;
}

constexpr std::array<bool, 32> TextLeads = TwoByteLeads(TextRanges);
constexpr std::array<bool, 32> IdentifierLeads = TwoByteLeads(IdentifierRanges);
constexpr std::array<bool, 32> RightToLeftLeads = TwoByteLeads(RightToLeftRanges);

// The length of the well-formed two-byte sequence at text[at] whose lead byte the table says starts nothing of its
// ranges; 0 for anything else.
std::size_t PassedTwoBytes(std::string_view text, std::size_t at, const std::array<bool, 32>& leads)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    return lead >= 0xC2 && lead <= 0xDF && at + 1 < text.size() &&
                   (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80 && !leads[lead & 0x1F]
               ? 2
               : 0;
}

// The length of the run of bytes at text[at] that are ASCII and, where controls is TRUE, neither a control nor DEL;
// read eight bytes at a time, as most of a document's text is such a run.
std::size_t AsciiRun(std::string_view text, std::size_t at, bool controls)
{
    constexpr std::uint64_t High = 0x8080808080808080ULL;
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    std::size_t from = at;
    while (at + 8 <= text.size())
    {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        // A byte of 0x80 or above; below 0x20 (its value less 0x20 borrows into the high bit); or 0x7F (its
        // difference from 0x7F is zero).
        const std::uint64_t delMatch = word ^ (Ones * 0x7F);
        if ((word & High) != 0 ||
            (controls && (((word - Ones * 0x20) & ~word & High) != 0 || ((delMatch - Ones) & ~delMatch & High) != 0)))
        {
            break;
        }
        at += 8;
    }
    while (at < text.size())
    {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80 || (controls && (byte < 0x20 || byte == 0x7F)))
        {
            break;
        }
        ++at;
    }
    return at - from;
}

template <std::size_t N> bool InRanges(char32_t c, const Range (&ranges)[N])
{
    for (const Range& range : ranges)
    {
        if (c < range.first)
        {
            return false;
        }
        if (c <= range.last)
        {
            return true;
        }
    }
    return false;
}
} // namespace

std::size_t CsTextMarks::Decode(std::string_view text, char32_t& code)
{
    if (text.empty())
    {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    }
    if (length == 0 || text.size() < length)
    {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
        {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    {
        return 0;
    }
    return length;
}

bool CsTextMarks::IsMarked(char32_t c, Kind kind)
{
    return kind == kText ? InRanges(c, TextRanges) : InRanges(c, IdentifierRanges);
}

std::size_t CsTextMarks::CleanLength(std::string_view text, Kind kind)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        at += AsciiRun(text, at, kind == kIdentifier);
        if (at == text.size())
        {
            break;
        }
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80)
        {
            // A control or DEL: TAB, LF and CR are no mark.
            if (IsMarked(byte, kind))
            {
                return at;
            }
            ++at;
            continue;
        }
        if (const std::size_t passed = PassedTwoBytes(text, at, kind == kText ? TextLeads : IdentifierLeads))
        {
            at += passed;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = Decode(text.substr(at), code);
        if (length == 0 || IsMarked(code, kind))
        {
            return at;
        }
        at += length;
    }
    return at;
}

std::string CsTextMarks::Shown(std::string_view text, Kind kind)
{
    std::size_t clean = CleanLength(text, kind);
    std::string shown(text.substr(0, clean));
    while (clean < text.size())
    {
        // Here a mark is due: the character or malformed byte at the start of the rest.
        text.remove_prefix(clean);
        char32_t code = 0;
        shown += Mark;
        text.remove_prefix(std::max<std::size_t>(Decode(text, code), 1));
        clean = CleanLength(text, kind);
        shown.append(text.substr(0, clean));
    }
    return shown;
}

bool CsTextMarks::HasRightToLeft(std::string_view text)
{
    while (!text.empty())
    {
        text.remove_prefix(AsciiRun(text, 0, false));
        if (text.empty())
        {
            break;
        }
        if (const std::size_t passed = PassedTwoBytes(text, 0, RightToLeftLeads))
        {
            text.remove_prefix(passed);
            continue;
        }
        char32_t code = 0;
        const std::size_t length = Decode(text, code);
        if (length > 0 && InRanges(code, RightToLeftRanges))
        {
            return true;
        }
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return false;
}

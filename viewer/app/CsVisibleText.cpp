// SPDX-License-Identifier: MIT
#include "viewer/app/CsVisibleText.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace
{
struct Range
{
    char32_t first;
    char32_t last;
};

// Unicode 15.0: General_Category Cc, Cf, Zl and Zp, and Default_Ignorable_Code_Point, merged, in order.
constexpr Range InvisibleRanges[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// The length of the well-formed UTF-8 sequence at the start of text (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF) and its code point; 0 when the first byte starts none.
std::size_t Decode(std::string_view text, char32_t& code)
{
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

// The text with each character for which replace(length, code) holds given as replacement instead; a malformed byte
// comes with length 0 and is kept where replace does not hold for it.
template <typename Replace> CString ReplaceWhere(const CString& text, std::string_view replacement, Replace replace)
{
    std::string_view rest = text.Str();
    std::string result;
    result.reserve(rest.size());
    while (!rest.empty())
    {
        char32_t code = 0;
        const std::size_t length = Decode(rest, code);
        const std::size_t taken = std::max<std::size_t>(length, 1);
        if (replace(length, code))
        {
            result.append(replacement);
        }
        else
        {
            result.append(rest.substr(0, taken));
        }
        rest.remove_prefix(taken);
    }
    return CString(std::move(result));
}
} // namespace

bool CsVisibleText::IsInvisible(char32_t c)
{
    return std::any_of(std::begin(InvisibleRanges), std::end(InvisibleRanges),
                       [c](const Range& range) { return c >= range.first && c <= range.last; });
}

CString CsVisibleText::ReplaceInvisible(const CString& text, const CString& replacement)
{
    return ReplaceWhere(text, replacement.Str(),
                        [](std::size_t length, char32_t code) { return length == 0 || IsInvisible(code); });
}

bool CsVisibleText::IsBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool CsVisibleText::HasRightToLeft(std::string_view text)
{
    // Unicode 15.0: the blocks whose letters are of the bidirectional class R or AL (their few unassigned points and
    // marks among them change nothing: a test that answers TRUE only isolates a text that needed none).
    constexpr Range RightToLeftRanges[] = {
        {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF},
    };
    while (!text.empty())
    {
        if (static_cast<unsigned char>(text[0]) < 0x80)
        {
            text.remove_prefix(1);
            continue;
        }
        char32_t code = 0;
        const std::size_t length = Decode(text, code);
        if (length > 0 && std::any_of(std::begin(RightToLeftRanges), std::end(RightToLeftRanges),
                                      [code](const Range& range) { return code >= range.first && code <= range.last; }))
        {
            return true;
        }
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return false;
}

namespace
{
// The text with each bidirectional control, and each malformed byte when malformed is TRUE, replaced by U+FFFD.
CString ReplaceBidi(const CString& text, bool malformed)
{
    return ReplaceWhere(text, "\xEF\xBF\xBD",
                        [malformed](std::size_t length, char32_t code)
                        { return (length == 0 && malformed) || (length > 0 && CsVisibleText::IsBidiControl(code)); });
}
} // namespace

CString CsVisibleText::ReplaceBidiControls(const CString& text)
{
    return ReplaceBidi(text, false);
}

CString CsVisibleText::Shown(const CString& text)
{
    return ReplaceBidi(text, true);
}

CString CsVisibleText::Isolated(const CString& text)
{
    return CString("\xE2\x81\xA8") + Shown(text) + "\xE2\x81\xA9";
}

CString CsVisibleText::IsolatedIdentifier(const CString& text)
{
    return CString("\xE2\x81\xA8") + ReplaceInvisible(text, "\xEF\xBF\xBD") + "\xE2\x81\xA9";
}

CString CsVisibleText::CutAtBytes(const CString& text, int maxBytes)
{
    const std::string_view all = text.Str();
    const std::size_t limit = static_cast<std::size_t>(std::max(maxBytes, 0));
    if (all.size() <= limit)
    {
        return text;
    }
    std::size_t end = 0;
    while (end < all.size())
    {
        char32_t code = 0;
        const std::size_t length = std::max<std::size_t>(Decode(all.substr(end), code), 1);
        if (end + length > limit)
        {
            break;
        }
        end += length;
    }
    return CString(all.substr(0, end));
}

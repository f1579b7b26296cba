// SPDX-License-Identifier: MIT
#include "viewer/app/CsVisibleText.h"

#include "common/CsTextMarks.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
// Turns a document's text into something fit to show, quote or use as a file name, with
// CsTextMarks deciding which characters are marked. Two ways lead through it: ReplaceInvisible
// walks the code points itself and puts in the caller's replacement, while Shown and
// ShownIdentifier take the marks CsTextMarks sets. The isolating methods wrap their results,
// adding the isolates last so that the cleaning does not replace them too. The methods share no
// state.
bool IsLineBreakOrTab(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\r';
}
} // namespace

CString CsVisibleText::ReplaceInvisible(const CString& text, const CString& replacement)
{
    std::string_view rest = text.Str();
    std::string result;
    result.reserve(rest.size());
    while (!rest.empty())
    {
        char32_t code = 0;
        const std::size_t length = CsTextMarks::Decode(rest, code);
        // Decode gives 0 for a malformed byte; stepping over one byte then keeps the loop moving
        // and gives each such byte its own replacement.
        const std::size_t taken = std::max<std::size_t>(length, 1);
        if (length == 0 || IsLineBreakOrTab(code) || CsTextMarks::IsMarked(code, CsTextMarks::kIdentifier))
        {
            result.append(replacement.Str());
        }
        else
        {
            result.append(rest.substr(0, taken));
        }
        rest.remove_prefix(taken);
    }
    return CString(std::move(result));
}

CString CsVisibleText::NameForFile(const CString& text)
{
    CString name = ReplaceInvisible(text, CsTextMarks::NameMark);
    name.Replace(CsTextMarks::Mark, CsTextMarks::NameMark);
    return name;
}

bool CsVisibleText::HasRightToLeft(std::string_view text)
{
    return CsTextMarks::HasRightToLeft(text);
}

CString CsVisibleText::Shown(const CString& text)
{
    const std::string_view value = text.Str();
    // Text that is clean to its end is returned as it is, without building a marked copy.
    return CsTextMarks::CleanLength(value, CsTextMarks::kText) == value.size()
               ? text
               : CString(CsTextMarks::Shown(value, CsTextMarks::kText));
}

CString CsVisibleText::ShownIdentifier(const CString& text)
{
    std::string shown = CsTextMarks::Shown(text.Str(), CsTextMarks::kIdentifier);
    // Going byte by byte is enough: UTF-8 uses no byte below 0x80 inside a longer sequence, so no
    // character is split.
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return IsLineBreakOrTab(static_cast<unsigned char>(c)); }, ' ');
    return CString(std::move(shown));
}

CString CsVisibleText::Isolated(const CString& text)
{
    return CString("\xE2\x81\xA8") + Shown(text) + "\xE2\x81\xA9";
}

CString CsVisibleText::IsolatedIdentifier(const CString& text)
{
    return CString("\xE2\x81\xA8") + ShownIdentifier(text) + "\xE2\x81\xA9";
}

CString CsVisibleText::IsolatedPart(const CString& text, int maxBytes)
{
    const CString visible = ReplaceInvisible(text, "\xEF\xBF\xBD");
    // The cut comes after the replacing, so maxBytes counts the three bytes of each U+FFFD, but
    // not the ellipsis or the isolates added afterwards.
    const CString cut = CutAtBytes(visible, maxBytes);
    return "\xE2\x81\xA8" + (cut.GetLength() < visible.GetLength() ? cut + "\xE2\x80\xA6" : cut) + "\xE2\x81\xA9";
}

CString CsVisibleText::QuotedPart(const CString& text)
{
    constexpr int maxQuotedBytes = 200;
    return "\xE2\x80\x9E" + IsolatedPart(text, maxQuotedBytes) + "\xE2\x80\x9C";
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
        const std::size_t length = std::max<std::size_t>(CsTextMarks::Decode(all.substr(end), code), 1);
        // A character that would pass the limit is left out whole: "aé" has three bytes, so a
        // limit of 2 gives "a".
        if (end + length > limit)
        {
            break;
        }
        end += length;
    }
    return CString(all.substr(0, end));
}

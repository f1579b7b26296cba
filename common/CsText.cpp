// SPDX-License-Identifier: MIT
#include "common/CsText.h"

#include <glib.h>

#include <algorithm>
#include <clocale>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Splits, joins, trims, filters, tests and formats text held as UTF-8 bytes in a CString.
// Functions that count or compare whole characters first cut the text with CharStarts or Chars,
// while the simple filters go byte by byte through KeepBytes. The Split overloads meet in
// SplitInternal, which collects all separator hits before it cuts. Positions handed to Mid and
// Left are byte offsets, so character counts have to be translated through the table of starts.
// Results are new values, except in AppendWithSeparator and JoinState, which extend a text in
// place.
constexpr std::string_view kWhiteSpace = "\a\b\t\n\v\f\r ";

// Length of the UTF-8 sequence a lead byte starts. A stray continuation or invalid byte counts as one character,
// so every byte belongs to exactly one character and nothing is lost.
int SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        return 4;
    }
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        return 3;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        return 2;
    }
    // ASCII lands here together with continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and everything
    // from 0xF5, none of which can start a valid sequence.
    return 1;
}

// Byte offsets of every character's start, followed by the text's length.
std::vector<int> CharStarts(std::string_view text)
{
    // There is one entry more than there are characters: "aé" takes 3 bytes and gives 0, 1, 3, and
    // an empty text gives just 0. Callers therefore get the character count as size minus 1, and
    // character i spans starts[i] up to starts[i + 1].
    std::vector<int> starts;
    const int length = static_cast<int>(text.size());
    int pos = 0;
    while (pos < length)
    {
        starts.push_back(pos);
        int next = pos + 1;
        // The limit keeps a sequence that is cut off by the end of the text from being read past
        // it.
        const int end = std::min(length, pos + SequenceLength(static_cast<unsigned char>(text[pos])));
        // Only real continuation bytes extend the character, so a broken sequence never swallows the next one.
        while (next < end && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
        {
            ++next;
        }
        pos = next;
    }
    starts.push_back(length);
    return starts;
}

// The views point into the caller's bytes, so the text must outlive the returned vector and stay
// unchanged while it is used.
std::vector<std::string_view> Chars(std::string_view text)
{
    const std::vector<int> starts = CharStarts(text);
    std::vector<std::string_view> chars;
    chars.reserve(starts.size());
    for (size_t i = 0; i + 1 < starts.size(); ++i)
    {
        chars.push_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    }
    return chars;
}

bool InSet(const std::vector<std::string_view>& set, std::string_view ch)
{
    return std::find(set.begin(), set.end(), ch) != set.end();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The predicate gets an unsigned value, so bytes from 0x80 up do not turn negative. It sees single
// bytes: one that treats all bytes from 0x80 alike keeps or drops a multi-byte character as a
// whole.
template <class Keep> CString KeepBytes(const CString& text, Keep keep)
{
    std::string result;
    result.reserve(text.Str().size());
    for (char c : text.Str())
    {
        if (keep(static_cast<unsigned char>(c)))
        {
            result += c;
        }
    }
    return CString(result);
}

// Returns a view into the same bytes, without a copy; a text of nothing but white space gives an
// empty view.
std::string_view TrimWhiteSpace(std::string_view text)
{
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
    {
        return {};
    }
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// Changes A to Z only, so the byte length stays the same, which ReplaceNoCase relies on.
std::string AsciiLower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A value past the last code point, 0x10FFFF, gives an empty string, which RemoveChar takes as
// nothing to remove.
std::string EncodeUtf8(char32_t cp)
{
    std::string out;
    if (cp < 0x110000)
    {
        PlatformAppendUtf8(cp, out);
    }
    return out;
}

int CountNonOverlapping(const std::string& text, const std::string& search)
{
    // An empty search text would be found at every position without moving on, so the loop below
    // would not end.
    if (search.empty())
    {
        return 0;
    }
    int count = 0;
    // The search goes on behind the hit, so hits do not overlap: "aa" in "aaa" is found at 0, the
    // next search starts at 2, and the count is 1.
    for (size_t pos = text.find(search); pos != std::string::npos; pos = text.find(search, pos + search.size()))
    {
        ++count;
    }
    return count;
}
} // namespace

// The first item replaces the text; later ones go through AppendWithSeparator, which leaves the
// separator out while the text is still empty. With "," the items "", "a" and "b" give "a,b".
void CsText::JoinState::Add(const CString& item, const CString& separator)
{
    if (m_bFirst)
    {
        m_strText = item;
        m_bFirst = FALSE;
    }
    else
    {
        CsText::AppendWithSeparator(m_strText, separator, item);
    }
}

CsList<CString> CsText::Split(const CString& text, const CString& separator)
{
    return Split(text, separator, 0);
}

CsList<CString> CsText::Split(const CString& text, const CString& separator, int flags)
{
    CsList<CString> separators;
    // With splitWholeSeparator the separator is matched as one piece; otherwise each of its
    // characters separates. For "a, b" and the separator ", " the first way gives "a" and "b", the
    // second "a", an empty piece and "b".
    if (flags & splitWholeSeparator)
    {
        separators.Add(separator);
    }
    else
    {
        for (std::string_view ch : Chars(separator.Str()))
        {
            separators.Add(CString(ch));
        }
    }
    CsList<CString> result;
    SplitInternal(result, text, separators, flags);
    return result;
}

CsList<CString> CsText::Split(const CString& text, const CsList<CString>& separators)
{
    CsList<CString> result;
    SplitInternal(result, text, separators, 0);
    return result;
}

void CsText::SplitInternal(CsList<CString>& result, const CString& text, const CsList<CString>& separators, int flags)
{
    // Where two separators hit the same position, the one first in collation order wins.
    std::vector<CString> ordered(separators.begin(), separators.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CString& a, const CString& b) { return a.Collate(b) < 0; });

    const std::string& str = text.Str();
    std::vector<SplitRecord> records;
    std::set<int> seen;
    for (const CString& separator : ordered)
    {
        const std::string& sep = separator.Str();
        // An empty separator would match at every position and cut the text everywhere.
        if (sep.empty())
        {
            continue;
        }
        // Each search starts one byte after the previous hit, so overlapping hits are found too.
        for (size_t pos = str.find(sep); pos != std::string::npos; pos = str.find(sep, pos + 1))
        {
            // The set lets only the first separator found at a position make a record, which is
            // why the separators are put in order beforehand.
            if (seen.insert(static_cast<int>(pos)).second)
            {
                records.push_back({static_cast<int>(pos), static_cast<int>(sep.size())});
            }
        }
    }
    // The hits were gathered separator by separator, but the cutting loop needs them in the order
    // of the text.
    std::stable_sort(records.begin(), records.end());

    auto addPiece = [&result, flags](CString piece)
    {
        // Trimming comes before the test for emptiness, so with both flags set a piece that
        // trimming empties is dropped as well.
        if (flags & splitTrim)
        {
            piece.Trim();
        }
        if (!piece.IsEmpty() || !(flags & splitRemoveEmpty))
        {
            result.Add(piece);
        }
    };

    int start = 0;
    for (const SplitRecord& record : records)
    {
        // A hit inside the previous separator gives an empty piece; the cut never moves back into it.
        addPiece(record.m_iPos >= start ? text.Mid(start, record.m_iPos - start) : CString());
        // Taking the larger end keeps the cut from moving back on overlapping hits. For "aaa" and
        // the separator "aa" the hits lie at 0 and 1: start goes to 2 and then to 3, and the
        // result is three empty pieces.
        start = std::max(start, record.m_iPos + record.m_iLength);
    }
    // The rest is added even without a hit, so a text without separators comes back as one piece,
    // and an empty text gives one empty piece unless splitRemoveEmpty is set.
    addPiece(text.Mid(start));
}

CsList<CString> CsText::SplitAt(const CString& text, const CsList<int>& positions, int flags)
{
    // Repeated positions would give empty pieces and unsorted ones would make the cut run
    // backwards. "abcdef" at 4, 2, 2 is cut at 2 and 4 into "ab", "cd" and "ef".
    CsList<int> cuts = positions.Distinct();
    cuts.Sort();
    CsList<CString> result;
    auto addPiece = [&result, flags](const CString& piece)
    {
        if (!piece.IsEmpty() || !(flags & splitRemoveEmpty))
        {
            result.Add(piece);
        }
    };
    int start = 0;
    for (int pos : cuts)
    {
        // Positions outside the text are passed over. 0 and the full length are allowed and give
        // an empty piece at that end.
        if (pos < 0 || pos > text.GetLength())
        {
            continue;
        }
        addPiece(text.Mid(start, pos - start));
        start = pos;
    }
    addPiece(text.Mid(start));
    return result;
}

CsList<CString> CsText::SplitByLength(const CString& text, int length)
{
    CsList<CString> result;
    if (length < 1)
    {
        return result;
    }
    const std::vector<int> starts = CharStarts(text.Str());
    const int chars = static_cast<int>(starts.size()) - 1;
    // The length counts characters, so a multi-byte one is not cut apart. "abcde" by 2 gives "ab",
    // "cd" and "e", and an empty text gives an empty list.
    for (int i = 0; i < chars; i += length)
    {
        const int end = std::min(chars, i + length);
        result.Add(text.Mid(starts[i], starts[end] - starts[i]));
    }
    return result;
}

CsList<CString> CsText::WrapText(const CString& text, int width, BOOL breakAtWhiteSpace)
{
    CsList<CString> result;
    if (width < 1)
    {
        return result;
    }
    const std::vector<int> starts = CharStarts(text.Str());
    const int chars = static_cast<int>(starts.size()) - 1;
    auto piece = [&](int from, int count) { return text.Mid(starts[from], starts[from + count] - starts[from]); };

    int lineStart = 0;
    int lastWhite = -1;
    for (int i = 0; i < chars; ++i)
    {
        const int byteLength = starts[i + 1] - starts[i];
        // The white-space characters are all single bytes, so only one-byte characters need the
        // lookup. A line break counts as a place to cut but does not force a new line.
        if (byteLength == 1 && kWhiteSpace.find(text.Str()[starts[i]]) != std::string_view::npos)
        {
            lastWhite = i;
        }
        // The cut is made on the first character that no longer fits, so a text of exactly the
        // width stays whole. As a cut takes at least one character, the distance cannot jump past
        // the width and testing for equality is enough.
        if (i - lineStart == width)
        {
            int cut = width;
            // The white space must lie in the current line and fit into it together with the text
            // before it. "ab cde" at width 4 is cut when i is 4, after the blank at 2, into "ab "
            // and "cde". In "abcd ef" the blank is itself the character that does not fit, so the
            // cut stays at 4 and the blank opens the next line.
            if (breakAtWhiteSpace && lastWhite != -1 && lastWhite >= lineStart && lastWhite - lineStart + 1 <= width)
            {
                cut = lastWhite - lineStart + 1;
            }
            result.Add(piece(lineStart, cut));
            lineStart += cut;
        }
    }
    // Whatever is left is added without a test, so an empty text gives one empty line.
    result.Add(piece(lineStart, chars - lineStart));
    return result;
}

CString CsText::Join(const CsList<CString>& items, const CString& separator, BOOL includeEmpty)
{
    CString result;
    result.Preallocate(1000);
    for (const CString& item : items)
    {
        if (includeEmpty || !item.IsEmpty())
        {
            result += item;
            result += separator;
        }
    }
    // Each item was followed by a separator, so one too many stands at the end. With nothing added
    // there is none to take off, and the length passed to Left could turn negative.
    if (!result.IsEmpty())
    {
        result = result.Left(result.GetLength() - separator.GetLength());
    }
    return result;
}

CString CsText::JoinInts(const CsList<int>& items, const CString& separator)
{
    CsList<CString> texts;
    for (int item : items)
    {
        texts.Add(Format("%i", item));
    }
    return Join(texts, separator, TRUE);
}

void CsText::AppendWithSeparator(CString& target, const CString& separator, const CString& item)
{
    // Only the target decides: an empty item added to "a" with "," still gives "a,".
    if (!target.IsEmpty())
    {
        target += separator;
    }
    target += item;
}

CString CsText::Concat(const CString& first, const CString& second)
{
    return first + second;
}

CString CsText::AddAffix(const CString& text, const CString& affix, BOOL append)
{
    // An empty text stays empty, so the affix does not end up standing alone.
    if (text.IsEmpty())
    {
        return text;
    }
    return append ? text + affix : affix + text;
}

CString CsText::TruncateWithSuffix(const CString& text, const CString& suffix, int maxLength)
{
    const std::vector<int> starts = CharStarts(text.Str());
    const int chars = static_cast<int>(starts.size()) - 1;
    // The lengths here are counted in characters. A text that fits is returned without the suffix.
    if (chars <= maxLength)
    {
        return text;
    }
    if (maxLength <= 0)
    {
        return CString();
    }
    const std::vector<int> suffixStarts = CharStarts(suffix.Str());
    const int suffixChars = static_cast<int>(suffixStarts.size()) - 1;
    // When the suffix alone fills the limit, only its beginning is returned: "..." with a limit of
    // 2 gives "..".
    if (suffixChars >= maxLength)
    {
        return suffix.Left(suffixStarts[maxLength]);
    }
    // The suffix counts towards the limit: "abcdefgh" with "..." and a limit of 5 keeps 5 - 3 = 2
    // characters and gives "ab...".
    return text.Left(starts[maxLength - suffixChars]) + suffix;
}

// A count of 0 or less gives an empty text.
CString CsText::Repeat(const CString& text, int count)
{
    CString result;
    for (int i = 0; i < count; ++i)
    {
        result += text;
    }
    return result;
}

CString CsText::Trim(const CString& text, const CString& set)
{
    CString result(text);
    result.Trim(set.GetString());
    return result;
}

CString CsText::TrimLeft(const CString& text, const CString& set)
{
    CString result(text);
    result.TrimLeft(set.GetString());
    return result;
}

CString CsText::TrimRight(const CString& text, const CString& set)
{
    CString result(text);
    result.TrimRight(set.GetString());
    return result;
}

CString CsText::RemoveWhitespace(const CString& text)
{
    return KeepBytes(text, [](unsigned char c) { return kWhiteSpace.find(static_cast<char>(c)) == kWhiteSpace.npos; });
}

CString CsText::RemoveControlChars(const CString& text)
{
    // Tab, line feed and carriage return stay, and so do bytes from 0x80 up, which keeps
    // multi-byte characters whole.
    return KeepBytes(text, [](unsigned char c)
                     { return !((c >= 1 && c <= 31 && c != '\t' && c != '\n' && c != '\r') || c == 127); });
}

CString CsText::KeepPrintable(const CString& text)
{
    // Every byte of a multi-byte character is above 126, so only ASCII remains; tabs and line
    // breaks go too.
    return KeepBytes(text, [](unsigned char c) { return c >= 32 && c <= 126; });
}

CString CsText::FilterChars(const CString& text, const CString& set, BOOL remove)
{
    const std::vector<std::string_view> members = Chars(set.Str());
    std::string result;
    for (std::string_view ch : Chars(text.Str()))
    {
        // With remove set, the members of the set are dropped; without it, only they are kept. The
        // cast makes any non-zero BOOL count as true in the comparison.
        if (InSet(members, ch) != static_cast<bool>(remove))
        {
            result += ch;
        }
    }
    return CString(result);
}

CString CsText::ReplaceChars(const CString& text, const CString& set, const CString& replacement)
{
    const std::vector<std::string_view> members = Chars(set.Str());
    std::string result;
    for (std::string_view ch : Chars(text.Str()))
    {
        if (InSet(members, ch))
        {
            // Each member is replaced on its own, so a run is not merged: "a--b" with the set "-"
            // and the replacement "+" gives "a++b". An empty replacement deletes the members.
            result += replacement.Str();
        }
        else
        {
            result += ch;
        }
    }
    return CString(result);
}

CString CsText::RemoveChar(const CString& text, char32_t character)
{
    const std::string encoded = EncodeUtf8(character);
    // Character 0 and values that cannot be encoded leave the text as it is.
    if (character == 0 || encoded.empty())
    {
        return text;
    }
    std::string result;
    for (std::string_view ch : Chars(text.Str()))
    {
        if (ch != encoded)
        {
            result += ch;
        }
    }
    return CString(result);
}

CString CsText::CollapseRepeats(const CString& text, const CString& set)
{
    const std::vector<std::string_view> members = Chars(set.Str());
    std::string result;
    std::string_view previous;
    for (std::string_view ch : Chars(text.Str()))
    {
        // Only a repeat of a character in the set is dropped: "aabbcc" with the set "ab" gives
        // "abcc". The empty starting value of previous matches no character, since each has at
        // least one byte.
        if (ch == previous && InSet(members, ch))
        {
            continue;
        }
        result += ch;
        previous = ch;
    }
    return CString(result);
}

CString CsText::ReplaceNoCase(const CString& text, const CString& search, const CString& replacement)
{
    if (search.IsEmpty())
    {
        return text;
    }
    std::string result = text.Str();
    std::string lower = ToLower(text).Str();
    std::string needle = ToLower(search).Str();
    // The hits are found in the lower-cased copy and applied at the same positions of the result, so both must
    // keep the byte lengths; the few letters whose cases differ in length fall back to ASCII folding.
    if (lower.size() != result.size() || needle.size() != search.Str().size())
    {
        lower = AsciiLower(result);
        needle = AsciiLower(search.Str());
    }
    const std::string& with = replacement.Str();
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again and the loop comes to an end.
    for (size_t pos = lower.find(needle); pos != std::string::npos; pos = lower.find(needle, pos + with.size()))
    {
        result.replace(pos, needle.size(), with);
        // The lower-cased copy gets the same change, or later hits would point to the wrong places
        // in the result.
        lower.replace(pos, needle.size(), with);
    }
    return CString(result);
}

int CsText::CountOccurrences(const CString& text, const CString& search)
{
    return CountNonOverlapping(text.Str(), search.Str());
}

int CsText::CountOccurrences(const CString& text, const CString& search, BOOL caseSensitive)
{
    if (caseSensitive)
    {
        return CountOccurrences(text, search);
    }
    return CountNonOverlapping(ToLower(text).Str(), ToLower(search).Str());
}

BOOL CsText::StartsWith(const CString& text, const CString& prefix)
{
    // Left of a text shorter than the prefix gives a shorter piece, which cannot be equal. An
    // empty prefix matches any text.
    return prefix.IsEmpty() || text.Left(prefix.GetLength()).Compare(prefix) == 0;
}

BOOL CsText::StartsWithNoCase(const CString& text, const CString& prefix)
{
    return prefix.IsEmpty() || text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

CString CsText::ToLower(const CString& text)
{
    CString result(text);
    result.MakeLower();
    return result;
}

CString CsText::ToNfc(const CString& text)
{
    // ASCII text is in every normal form: most names and keys are, and need no pass through the tables.
    const std::string& bytes = text.Str();
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        return text;
    }
    gchar* normalized = g_utf8_normalize(text.GetString(), static_cast<gssize>(text.Str().size()), G_NORMALIZE_NFC);
    // g_utf8_normalize gives null for bytes that are not valid UTF-8; such a text is returned
    // unchanged.
    if (normalized == nullptr)
    {
        return text;
    }
    CString result(normalized);
    g_free(normalized);
    return result;
}

CString CsText::ToUpper(const CString& text)
{
    CString result(text);
    result.MakeUpper();
    return result;
}

CString CsText::ExtractDigits(const CString& text)
{
    return KeepBytes(text, [](unsigned char c) { return IsDigit(static_cast<char>(c)); });
}

CString CsText::ExtractHexDigits(const CString& text)
{
    return KeepBytes(text, [](unsigned char c) { return IsHexDigit(static_cast<char>(c)); });
}

CString CsText::LeadingDigits(const CString& text)
{
    const std::string& str = text.Str();
    // Stops at the first other character: "12ab3" gives "12", and a text that does not start with
    // a digit gives an empty one.
    const auto end = std::find_if_not(str.begin(), str.end(), IsDigit);
    return CString(std::string(str.begin(), end));
}

CString CsText::TrailingDigits(const CString& text)
{
    const std::string& str = text.Str();
    // The search runs from the end, and base() turns its result into the forward position just
    // behind the last non-digit. "7ab12" gives "12", and a text of digits only is returned whole.
    const auto start = std::find_if_not(str.rbegin(), str.rend(), IsDigit).base();
    return CString(std::string(start, str.end()));
}

BOOL CsText::IsDigits(const CString& text)
{
    const std::string& str = text.Str();
    // all_of is true for an empty range, so emptiness has to be ruled out separately.
    return !str.empty() && std::all_of(str.begin(), str.end(), IsDigit);
}

BOOL CsText::IsHexDigits(const CString& text)
{
    const std::string& str = text.Str();
    return !str.empty() && std::all_of(str.begin(), str.end(), IsHexDigit);
}

BOOL CsText::IsInteger(const CString& text)
{
    const std::string_view str = TrimWhiteSpace(text.Str());
    // White space around the number is accepted, but not inside it. Only the form is tested, so a
    // number too large for an int passes as well.
    if (str.empty() || str.find_first_not_of("+-0123456789") != std::string_view::npos)
    {
        return FALSE;
    }
    const size_t sign = str.find_first_of("+-");
    // A sign may stand once and only at the front: "-5" passes, "5-" and "+-5" do not.
    return sign == std::string_view::npos || (sign == 0 && str.find_first_of("+-", 1) == std::string_view::npos);
}

BOOL CsText::IsNumber(const CString& text, BOOL point)
{
    CString trimmed(TrimWhiteSpace(text.Str()));
    if (trimmed.IsEmpty())
    {
        return FALSE;
    }
    // After this an exponent written with a small "e" is found as "E" too.
    trimmed.MakeUpper();
    const std::string& str = trimmed.Str();

    std::string decimalPoint = ".";
    if (!point)
    {
        // Without the point flag the current C locale decides on the decimal point; "." remains
        // when it names none.
        const lconv* conv = std::localeconv();
        if (conv && conv->decimal_point && *conv->decimal_point)
        {
            decimalPoint = conv->decimal_point;
        }
    }

    // Every character is the decimal point or one of the allowed ones; the positions of the points are kept.
    std::vector<size_t> points;
    // The loop has no step of its own, because a locale's decimal point may be longer than one
    // byte.
    for (size_t i = 0; i < str.size();)
    {
        if (str.compare(i, decimalPoint.size(), decimalPoint) == 0)
        {
            points.push_back(i);
            i += decimalPoint.size();
        }
        else if (std::string_view("+-E0123456789").find(str[i]) != std::string_view::npos)
        {
            ++i;
        }
        else
        {
            return FALSE;
        }
    }

    size_t mantissaEnd = str.size();
    const size_t exponent = str.find('E');
    if (exponent != std::string::npos)
    {
        if (str.find('E', exponent + 1) != std::string::npos)
        {
            return FALSE;
        }
        const std::string rest = str.substr(exponent + 1);
        // There must be something before the "E" and an integer after it: "1E-5" passes, while
        // "E5", "1E" and "1E2.5" fail.
        if (rest.empty() || !IsInteger(CString(rest)) || exponent == 0)
        {
            return FALSE;
        }
        mantissaEnd = exponent;
    }
    // Ending the view before the "E" keeps the exponent's own sign out of the sign test below. It
    // points into str, which must not change from here on.
    const std::string_view mantissa(str.data(), mantissaEnd);
    const size_t sign = mantissa.find_first_of("+-");
    if (sign != std::string_view::npos && (sign != 0 || mantissa.find_first_of("+-", 1) != std::string_view::npos))
    {
        return FALSE;
    }
    const auto pointsInMantissa =
        std::count_if(points.begin(), points.end(), [mantissaEnd](size_t p) { return p < mantissaEnd; });
    // "1.2.3" has points at 1 and 3, both before the mantissa's end at 5, so the count is 2 and
    // the answer FALSE.
    return pointsInMantissa <= 1;
}

CsList<CString> CsText::EncloseAll(const CsList<CString>& items, const CString& delimiter)
{
    CsList<CString> result;
    for (const CString& item : items)
    {
        // The delimiter fills %1 on both sides, so "a" with the delimiter "|" becomes "|a|". Plain
        // pointers are passed because a variable argument list is not meant for class objects.
        result.Add(FormatMessage("%1%2%1", delimiter.GetString(), item.GetString()));
    }
    return result;
}

CString CsText::Format(LPCSTR format, ...)
{
    CString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

CString CsText::FormatRes(UINT id, ...)
{
    CString format;
    CString result;
    // An id that cannot be loaded gives an empty text; the return comes before va_start, so no
    // va_end is due.
    if (!format.LoadString(id))
    {
        return result;
    }
    va_list args;
    va_start(args, id);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

// The pattern takes numbered inserts such as %1, which may be repeated or reordered, unlike the
// printf-style conversions of Format.
CString CsText::FormatMessage(LPCSTR pattern, ...)
{
    CString result;
    va_list args;
    va_start(args, pattern);
    result.FormatMessageV(pattern, &args);
    va_end(args);
    return result;
}

CString CsText::FormatMessageRes(UINT id, ...)
{
    CString pattern;
    CString result;
    if (!pattern.LoadString(id))
    {
        return result;
    }
    va_list args;
    va_start(args, id);
    result.FormatMessageV(pattern, &args);
    va_end(args);
    return result;
}

CString CsText::LoadResString(UINT id)
{
    CString result;
    // The outcome of LoadString is not passed on; a caller that must notice a missing id has to
    // call it directly.
    result.LoadString(id);
    return result;
}

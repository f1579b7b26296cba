// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdarg>
#include <utility>

// Static text operations on the framework string (UTF-8). Nothing here fails on an empty text: the result is an
// empty text, an empty list or false. Positions and lengths of separator hits count bytes, as CString does;
// operations that cut by a length (SplitByLength, WrapText, TruncateWithSuffix) count characters and never cut a
// UTF-8 character in two. Sets of characters are matched by whole characters.
class COMMON_API CsText
{
public:
    // One separator hit found while splitting. Records are equal and ordered by position only.
    struct SplitRecord
    {
        int m_iPos = 0;
        int m_iLength = 0;

        bool operator==(const SplitRecord& other) const { return m_iPos == other.m_iPos; }
        bool operator<(const SplitRecord& other) const { return m_iPos < other.m_iPos; }
    };

    // Split flags.
    enum SplitFlags
    {
        // Empty pieces are dropped.
        splitRemoveEmpty = 1,
        // The separator text is one separator; otherwise each of its characters is one.
        splitWholeSeparator = 2,
        // Each piece is trimmed of white space before the empty test.
        splitTrim = 4
    };

    // Builds a joined text item by item: the first item is assigned, later ones are appended after the separator.
    struct JoinState
    {
        BOOL m_bFirst = TRUE;
        CString m_strText;

        void Add(const CString& item, const CString& separator);
    };

    static CsList<CString> Split(const CString& text, const CString& separator);
    static CsList<CString> Split(const CString& text, const CString& separator, int flags);
    static CsList<CString> Split(const CString& text, const CsList<CString>& separators);
    static void SplitInternal(CsList<CString>& result, const CString& text, const CsList<CString>& separators,
                              int flags);
    // Cuts before each position (byte index); flag 1 drops empty pieces. Positions outside the text are ignored.
    static CsList<CString> SplitAt(const CString& text, const CsList<int>& positions, int flags = 0);
    // Pieces of length characters; a length below 1 gives an empty list.
    static CsList<CString> SplitByLength(const CString& text, int length);
    // Lines of at most width characters; with breakAtWhiteSpace a line ends after its last white space when
    // that fits. A width below 1 gives an empty list.
    static CsList<CString> WrapText(const CString& text, int width, BOOL breakAtWhiteSpace);

    static CString Join(const CsList<CString>& items, const CString& separator, BOOL includeEmpty = FALSE);
    static CString JoinInts(const CsList<int>& items, const CString& separator);
    static void AppendWithSeparator(CString& target, const CString& separator, const CString& item);
    static CString Concat(const CString& first, const CString& second);
    static CString AddAffix(const CString& text, const CString& affix, BOOL append);
    // A text not longer than maxLength (in characters) comes back unchanged; a longer one is cut so that it
    // ends with the suffix and is maxLength characters long.
    static CString TruncateWithSuffix(const CString& text, const CString& suffix, int maxLength);
    static CString Repeat(const CString& text, int count);

    static CString Trim(const CString& text, const CString& set);
    static CString TrimLeft(const CString& text, const CString& set);
    static CString TrimRight(const CString& text, const CString& set);
    static CString RemoveWhitespace(const CString& text);
    // Removes the control characters 1-8, 11, 12, 14-31 and 127; tab, line feed and carriage return stay.
    static CString RemoveControlChars(const CString& text);
    // Keeps the printable ASCII characters 32-126, whatever the process locale.
    static CString KeepPrintable(const CString& text);
    // remove set: removes the set's characters; clear: keeps only them.
    static CString FilterChars(const CString& text, const CString& set, BOOL remove);
    static CString ReplaceChars(const CString& text, const CString& set, const CString& replacement);
    static CString RemoveChar(const CString& text, char32_t character);
    static CString CollapseRepeats(const CString& text, const CString& set);
    // An empty search text leaves the text unchanged.
    static CString ReplaceNoCase(const CString& text, const CString& search, const CString& replacement);
    // Non-overlapping occurrences; 0 for an empty search text.
    static int CountOccurrences(const CString& text, const CString& search);
    static int CountOccurrences(const CString& text, const CString& search, BOOL caseSensitive);
    static BOOL StartsWith(const CString& text, const CString& prefix);
    static BOOL StartsWithNoCase(const CString& text, const CString& prefix);
    static CString ToLower(const CString& text);
    static CString ToUpper(const CString& text);
    // The text in Unicode normalisation form C (composed characters, as most systems write names); a text that is
    // not valid UTF-8 comes back unchanged.
    static CString ToNfc(const CString& text);

    static CString ExtractDigits(const CString& text);
    static CString ExtractHexDigits(const CString& text);
    static CString LeadingDigits(const CString& text);
    static CString TrailingDigits(const CString& text);
    static BOOL IsDigits(const CString& text);
    static BOOL IsHexDigits(const CString& text);
    static BOOL IsInteger(const CString& text);
    // point set: the decimal point is "."; clear: the C runtime locale's decimal point.
    static BOOL IsNumber(const CString& text, BOOL point);

    static CsList<CString> EncloseAll(const CsList<CString>& items, const CString& delimiter);

    static CString Format(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));
    // An empty text when the string-table identifier is missing.
    static CString FormatRes(UINT id, ...);
    // Numbered inserts such as "%1"; the arguments are texts unless an insert names its own conversion.
    static CString FormatMessage(LPCSTR pattern, ...);
    static CString FormatMessageRes(UINT id, ...);
    static CString LoadResString(UINT id);

    // Transformations by tables and regular expressions, on Unicode characters. Accent folding covers the
    // letters of Czech, Slovak, Polish, Hungarian and their neighbours (80 letters, upper and lower case
    // paired separately); letters outside the table stay.
    static CString RemoveDiacritics(const CString& text);
    // The character's base letter followed by every accented letter with that base, in table order; the
    // character alone when it is not in the table.
    static CString FoldChar(char32_t character);
    // The regular-expression pattern with each letter outside brackets replaced by the class of its accented
    // variants; "ch" (one letter in Czech) is left as written.
    static CString DiacriticsInsensitivePattern(const CString& pattern);
    // Position (in bytes of text, as CString counts) of search in text from start, both normalised by flags
    // (1 lower case, 2 accents removed); -1 when absent. A hit in the normalised text is reported at the
    // byte where it starts in the original text.
    static int Find(const CString& text, const CString& search, int start, int flags);
    static int Find(const CString& text, const CString& search, int flags);
    static int FindLast(const CString& text, const CString& search, int flags);
    static int FindNoCase(const CString& text, const CString& search);
    // An HTML fragment as plain text with CR LF line breaks; with unescape the five XML entities are
    // replaced by their characters as well.
    static CString HtmlToText(const CString& html, BOOL unescape);
    // True when the text holds a void HTML element or a known element with its closing tag (lower case) on one
    // line. Both scan the text in time proportional to its length, whatever it holds.
    static BOOL ContainsHtml(const CString& text);
    // The pairs (character, entity) of "&", "<", ">", "'" and the double quote, in this order.
    static CsList<std::pair<CString, CString>> GetXmlEntities();
    static CString EscapeXml(const CString& text);
    // Undoes EscapeXml exactly ("&amp;" is replaced last).
    static CString UnescapeXml(const CString& text);
};

// A wildcard pattern ("#" a digit, "*" any text, "?" one character, bracket lists with "!" for "not" and
// ranges that may run into the accented letters) as an ECMAScript regular expression, lower-cased; anchored
// with "^" and "$" when asked, otherwise open with "(.*)" at that end.
COMMON_API CString WildcardToRegex(const CString& pattern, BOOL anchorStart, BOOL anchorEnd);

// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <string_view>

// Text from a document made fit to be shown or used as a name: characters that draw nothing, or that change how the
// characters around them are drawn, would let two different values look alike or one value look like another.
class CsVisibleText
{
public:
    // TRUE for a code point that draws nothing of its own: the controls (Cc), the format characters (Cf: soft hyphen,
    // zero-width spaces and joiners, the bidirectional marks, embeddings, overrides and isolates, the byte order mark,
    // tags), the line and paragraph separators, and the other default-ignorable code points of Unicode 15 (fillers,
    // variation selectors).
    static bool IsInvisible(char32_t c);
    // The text with each invisible code point, and each byte that is no part of a well-formed UTF-8 sequence,
    // replaced by the replacement; one replacement for each.
    static CString ReplaceInvisible(const CString& text, const CString& replacement);
    // TRUE for the bidirectional embeddings, overrides and isolates and their ends (U+202A to U+202E, U+2066 to
    // U+2069): a document's own would reorder the text around them wherever it is shown.
    static bool IsBidiControl(char32_t c);
    // TRUE when the text holds a letter of a right-to-left script (Unicode bidirectional class R or AL: Hebrew,
    // Arabic, Syriac, Thaana, N'Ko and the others), the only characters whose direction can move the text beside them
    // once the bidirectional controls are gone.
    static bool HasRightToLeft(std::string_view text);
    // The text with each bidirectional control replaced by U+FFFD and every other byte kept: for names this program
    // offers or writes, which keep their length (a control and U+FFFD take the same three bytes).
    static CString ReplaceBidiControls(const CString& text);
    // A document's text as this program shows it: each bidirectional control, and each byte that is no part of a
    // well-formed UTF-8 sequence, replaced by U+FFFD.
    static CString Shown(const CString& text);
    // A document's text set into a sentence of ours: Shown, between U+2068 (first strong isolate) and U+2069 (pop
    // directional isolate), which this program adds after the document's own controls are gone, so that neither the
    // text's controls nor the direction of its letters can move the words around it.
    static CString Isolated(const CString& text);
    // An identifier of a document (its number, a symbol, an account, a tax or company number) set into a sentence or
    // shown alone: every invisible code point replaced by U+FFFD, so that two different numbers never look alike, and
    // isolated as Isolated does.
    static CString IsolatedIdentifier(const CString& text);
    // The longest start of the text that has at most maxBytes bytes and ends on a character boundary (a malformed
    // byte counts as a character of its own); the text itself when it is short enough.
    static CString CutAtBytes(const CString& text, int maxBytes);
};

// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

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
    // The longest start of the text that has at most maxBytes bytes and ends on a character boundary (a malformed
    // byte counts as a character of its own); the text itself when it is short enough.
    static CString CutAtBytes(const CString& text, int maxBytes);
};

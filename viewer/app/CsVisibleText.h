// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <string_view>

// Text from a document made fit to be shown or used as a name, by the program's one rule for a document's text
// (CsTextMarks): characters that draw nothing, or that change how the characters around them are drawn, would let two
// different values look alike or one value look like another.
class CsVisibleText
{
public:
    // The text with each code point an identifier shows as a mark (CsTextMarks::kIdentifier), each TAB, LF and CR
    // (a name or a quoted part takes one line) and each byte that is no part of a well-formed UTF-8 sequence replaced
    // by the replacement; one replacement for each.
    static CString ReplaceInvisible(const CString& text, const CString& replacement);
    // A document's text as (part of) the name of a file or folder: ReplaceInvisible by CsTextMarks::NameMark, and
    // each U+FFFD the text holds of its own so too, so that no name written looks broken in a file manager.
    static CString NameForFile(const CString& text);
    // See CsTextMarks::HasRightToLeft.
    static bool HasRightToLeft(std::string_view text);
    // A document's text as this program shows it (CsTextMarks::kText): each bidirectional formatting character, and
    // each byte that is no part of a well-formed UTF-8 sequence, replaced by U+FFFD.
    static CString Shown(const CString& text);
    // A document's identifier as this program shows it on one line (the document tree, a record): each character
    // that draws nothing replaced by U+FFFD (CsTextMarks::kIdentifier), each TAB, LF and CR by a space, the gap the
    // page shows for it.
    static CString ShownIdentifier(const CString& text);
    // A document's text set into a sentence of ours: Shown, between U+2068 (first strong isolate) and U+2069 (pop
    // directional isolate), which this program adds after the document's own controls are gone, so that neither the
    // text's controls nor the direction of its letters can move the words around it.
    static CString Isolated(const CString& text);
    // An identifier of a document (its number, a symbol, an account, a tax or company number) set into a sentence:
    // ShownIdentifier, isolated as Isolated does.
    static CString IsolatedIdentifier(const CString& text);
    // A name or value of a file quoted in a sentence of ours, on one line: ReplaceInvisible by U+FFFD, cut after
    // maxBytes (CutAtBytes) with an ellipsis, isolated as Isolated does.
    static CString IsolatedPart(const CString& text, int maxBytes);
    // A name or value of a document in the quotes of the program's languages („…“): IsolatedPart cut after 200
    // bytes, as the sentences of a document's schema and parse errors quote it.
    static CString QuotedPart(const CString& text);
    // The longest start of the text that has at most maxBytes bytes and ends on a character boundary (a malformed
    // byte counts as a character of its own); the text itself when it is short enough.
    static CString CutAtBytes(const CString& text, int maxBytes);
};

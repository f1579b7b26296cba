// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"

#include <string>
#include <string_view>

// Which characters of a document's text the program shows as a mark (U+FFFD) instead of as they are: the one rule
// for every place that shows a document's text, the pages (through the functions the transformations offer their
// templates), the XML source page, the document tree, the texts of records and dialogs; the names of files and folders
// made from a document's text carry NameMark in its place. A character that draws nothing, or that changes how the
// characters around it are drawn, would let a value read as another. The marks are only shown: the document keeps
// its values. Texts are UTF-8.
class COMMON_API CsTextMarks
{
public:
    enum Kind
    {
        // A text (a name, a note, a description): its bidirectional formatting characters are marked (Unicode's
        // bidirectional algorithm: the embeddings, overrides and isolates and their ends, U+202A to U+202E and
        // U+2066 to U+2069, and the implicit marks LRM, RLM and ALM), which would reorder what is read. Its other
        // invisible characters stay: a soft hyphen or a zero-width joiner has its place in a text.
        kText,
        // An identifier (a document number, a symbol, an account, a tax or company number, a code): every character
        // that draws nothing is marked too, so that two different numbers never look alike: the controls (Cc), the
        // format characters (Cf), the line and paragraph separators and the other default-ignorable code points of
        // Unicode 15 (fillers, variation selectors, tags). TAB, LF and CR, the only controls XML text may hold, are
        // whitespace: they show as the gap they are, as every other space does, and are no mark in either kind.
        kIdentifier,
    };

    // The mark, U+FFFD, in UTF-8.
    static constexpr const char* Mark = "\xEF\xBF\xBD";
    // The mark in a file's or folder's name, "_": GLib, and every file manager and file dialog over it, takes U+FFFD
    // in a name for a byte its conversion could not read, and lists the name as broken ("(invalid encoding)").
    static constexpr const char* NameMark = "_";

    // TRUE for a code point that a text of the kind shows as the mark.
    static bool IsMarked(char32_t c, Kind kind);
    // The length of the longest start of the text that holds nothing to mark: the text's length when it holds
    // nothing (the usual case, found without a copy). A byte that is no part of a well-formed UTF-8 sequence is
    // marked in either kind.
    static std::size_t CleanLength(std::string_view text, Kind kind);
    // The text as shown: each code point to mark, and each malformed byte, replaced by the mark, one for each.
    static std::string Shown(std::string_view text, Kind kind);
    // TRUE when the text holds a letter or digit of a right-to-left script (Unicode bidirectional class R, AL or
    // AN: Hebrew, Arabic, Syriac, Thaana, N'Ko and the others), the only characters that can move the text beside
    // them once the marked ones are gone: a text without one needs no isolate of its own.
    static bool HasRightToLeft(std::string_view text);
    // The length of the well-formed UTF-8 sequence at the start of text (RFC 3629: no overlong forms, no
    // surrogates, nothing past U+10FFFF) and its code point; 0 when the first byte starts none (also for an empty
    // text).
    static std::size_t Decode(std::string_view text, char32_t& code);
};

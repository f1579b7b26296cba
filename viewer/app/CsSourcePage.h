// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <string_view>

// The page that shows an XML text: the text HTML-escaped and coloured by this program, with no script and nothing
// loaded from elsewhere, so nothing in the document (markup, backquotes, "${", backslashes) can change the page; each
// of its characters that draw nothing shows as U+FFFD (the rule of identifiers, CsTextMarks) and a text of a
// right-to-left script stands isolated, so nothing in it hides in or reorders what the page shows either.
class CsSourcePage
{
public:
    static CString Build(const CString& xmlText);
    static CString Build(std::string_view xmlText);
    // The highlighted, escaped body text alone: the text in blocks of lines, each block an element of its own.
    static CString Highlight(const CString& xmlText);
};

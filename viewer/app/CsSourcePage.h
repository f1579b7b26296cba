// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

// The page that shows an XML text: the text HTML-escaped and coloured by this program, with no script and nothing
// loaded from elsewhere, so nothing in the document (markup, backquotes, "${", backslashes) can change the page.
class CsSourcePage
{
public:
    static CString Build(const CString& xmlText);
    // The highlighted, escaped body text alone.
    static CString Highlight(const CString& xmlText);
};

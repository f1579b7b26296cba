// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

class CsXmlSchemaValidationException;

// The user's words for what the parser found in a file that is not well-formed XML: where (the line and column), then
// what it expected or found (a file cut short inside an element, an end tag of another element, a tag without its
// ">", an attribute without its value or quotes, a "<" or "&" of the text not escaped, bytes that are not UTF-8 ...),
// naming the element, attribute or entity concerned; never in the parser's own English. Names come from the document
// and are quoted with their invisible characters made visible. Texts come from the document library's table in the
// chosen language.
class CsParseErrorTexts
{
public:
    // The statement with the error's line and column, then the finding in a sentence of its own; the statement alone
    // where the parser found something this class does not word.
    static CString Describe(const CsXmlSchemaValidationException& error);
};

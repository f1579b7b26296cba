// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsXmlSchemaValidationException.h"

struct _xmlError;

// libxml2's parse errors as our records. libxml2's messages quote the document (its names, its bytes in hexadecimal
// where they are not UTF-8) and are English: a record keeps what the parser found as data instead (its code, line and
// column, the problem, the names it concerns), and a message of our own that quotes nothing of the document.
namespace CsParseErrors
{
// The record of one error of the parser: code XML_FILE_PARSE_FAILED, the load reason it makes (lrTooDeep,
// lrHugeText, lrEmpty or lrNotWellFormed) and, for a document that is not well-formed, its ParseProblem.
CsXmlSchemaValidationException Read(const _xmlError& error);
// libxml2 names the element of a start tag whose attributes it cannot read only when it gives the tag up, in an error
// of its own after the first: whether a later error may still name first's element.
bool AwaitsElement(const CsXmlSchemaValidationException& first);
// Takes the element's name and line into first from a later error of the same start tag; false once no later error
// can name it.
bool ReadFollowing(CsXmlSchemaValidationException& first, const _xmlError& error);
} // namespace CsParseErrors

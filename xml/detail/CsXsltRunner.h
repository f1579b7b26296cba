// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

struct _xmlDoc;
class CsXsltStop;

// The one place where the XML library runs libxslt. Every transformation runs with the EXSLT extension
// functions registered and under security preferences that forbid writing files, creating folders and
// reading or writing over the network, so a template (ours or one a user dropped beside the program)
// cannot reach outside the text it produces. The stylesheet is parsed under the same rules as documents
// (no entities, no DTD, no network), and it reads only from its own folder: its includes and imports
// and document() load only files there, and the security preferences refuse every other file read.
// A stylesheet inside a registered root folder reads from anywhere in that root instead.
// Beside EXSLT, a transformation offers two functions of its own in the namespace "urn:velmora:xslt":
// decimal(text, minDecimals), a decimal text in the Czech and Slovak form (no-break spaces between groups of
// three digits, a decimal comma, U+2212 for the minus sign, the text's own decimals and at least minDecimals
// of them; a text that is no decimal number as it is), and number-width(parents, path, minDecimals), the room in
// widths of a "0" that the widest of the numbers at path (names parted by "/", each in its parent's namespace)
// below parents takes in that form.
// Stylesheets ask function-available() first, so that other processors run them too.
// Transformations run side by side on any threads, each with its own stylesheet and context.
namespace CsXsltRunner
{
// See CsLibXml2Layer::AddStylesheetRoot.
void AddRoot(const CString& folder);

// The tree transformed by the stylesheet file, without parameters. The caller frees the result with
// xmlFreeDoc; null when the stylesheet does not load, the transformation fails or stop (optional) was asked
// for before or while it ran.
_xmlDoc* Apply(_xmlDoc* doc, const CString& xslPath, CsXsltStop* stop = nullptr);
} // namespace CsXsltRunner

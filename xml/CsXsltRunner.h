// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/MarkoraExport.h"

#include <functional>
#include <memory>

struct _xmlDoc;
struct _xmlDict;
struct _xsltStylesheet;
class CsXsltStop;

// The one place where the project runs libxslt, and the owner of libxslt's process-wide slots: its document loader
// and generic error handler are taken over by the first transformation that starts and given back, as they were, by
// the last that ends, so that transformations on any threads never meet another's loader. Every transformation runs
// with the EXSLT extension functions registered and under security preferences that forbid writing files, creating
// folders and reading or writing over the network, so a template (ours, one a user dropped beside the program, or a
// stylesheet a caller holds in memory) cannot reach outside the text it produces.
// A stylesheet file is parsed under the same rules as documents (no entities, no DTD, no network), and it reads only
// from its own folder: its includes and imports and document() load only files there, and the security preferences
// refuse every other file read. A stylesheet inside a registered root folder reads from anywhere in that root instead.
// Beside EXSLT, a transformation offers functions of its own in the namespace "urn:velmora:xslt":
// decimal(text, minDecimals), a decimal text in the Czech and Slovak form (no-break spaces between groups of
// three digits, a decimal comma, U+2212 for the minus sign, the text's own decimals and at least minDecimals
// of them; a text that is no decimal number as it is, but for its bidirectional formatting characters, each shown as
// U+FFFD), number-width(parents, path, minDecimals), the room in widths of a "0" that the widest of the numbers at
// path (names parted by "/", each in its parent's namespace) below parents takes in that form, child-decimal(path,
// minDecimals), the first number at path below the context node in that form ("" when there is none), and the
// elements text and identifier, which write a document's text by the rule of CsTextMarks (detail/CsXsltTextMarks.h).
// Stylesheets ask function-available() first, or give the elements an xsl:fallback, so that other processors run
// them too.
// Transformations run side by side on any threads, each with its own stylesheet and context.
namespace CsXsltRunner
{
// See CsLibXml2Layer::AddStylesheetRoot.
MARKORA_API void AddRoot(const CString& folder);

// The tree transformed by the stylesheet file, without parameters. The caller frees the result with
// xmlFreeDoc; null when the stylesheet does not load, the transformation fails or stop (optional) was asked
// for before, while or right after it ran.
MARKORA_API _xmlDoc* Apply(_xmlDoc* doc, const CString& xslPath, CsXsltStop* stop = nullptr);

// What document() of a stylesheet held in memory reads: the document a URI names, parsed into the dictionary by the
// caller's own rules, or null to refuse it (the transformation then fails).
using DocumentReader = std::function<_xmlDoc*(const char* uri, _xmlDict* dictionary)>;

struct MARKORA_API StylesheetFree
{
    void operator()(_xsltStylesheet* style) const;
};

struct MARKORA_API DocFree
{
    void operator()(_xmlDoc* doc) const;
};

// A transformation by a stylesheet held in memory, with that stylesheet: its xsl:output says how the result is
// written (xsltSaveResultToString). Without a result when it failed, and why.
struct TreeResult
{
    enum Failure
    {
        fNone,
        fStylesheet,     // the tree is no stylesheet
        fResources,      // no memory for the transformation's context or its security preferences
        fTransformation, // the transformation failed, was refused a read or was stopped
    };
    Failure eFailure = fNone;
    std::unique_ptr<_xsltStylesheet, StylesheetFree> pStylesheet;
    std::unique_ptr<_xmlDoc, DocFree> pResult;
};

// Transforms doc by the stylesheet built from styleDoc, which is taken over (freed also on failure). Such a stylesheet
// has no folder: its includes and imports are refused, and document() reads through readDocument, or nothing when it
// is empty.
MARKORA_API TreeResult ApplyTree(_xmlDoc* styleDoc, _xmlDoc* doc, const DocumentReader& readDocument,
                                 CsXsltStop* stop = nullptr);
} // namespace CsXsltRunner

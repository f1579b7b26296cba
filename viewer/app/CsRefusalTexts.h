// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/IsDocDocumentDetail.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"

#include <cstdint>

class CsXmlSchemaValidationException;

// The user's words for what the document library refused and why: a file that was not read as a document (the
// parser's or the package's reason), a document of a version or type this program does not read, and an attachment
// that did not check. Texts come from the library's table in the chosen language; the parser's finding is said in
// them (CsParseErrorTexts), never in its English. Nothing read from outside the opened file is ever quoted.
class CsRefusalTexts
{
public:
    // One record of a load that failed before the schema, in our sentences: for a file that is not well-formed, where
    // and what the parser found. Empty for a schema record, which the caller words itself.
    static CString LoadRefusal(const CsXmlSchemaValidationException& record);
    // Why a recognised document is not read: its version, or its document type.
    static CString Unsupported(const IsDocDocumentDetail& detail);
    // For a file read as XML but recognised as no ISDOC document, what it is instead: its root element's local name
    // and namespace, each quoted with its invisible characters made visible and cut after 200 bytes. Empty when the
    // document was recognised or has no root (it was not read as XML).
    static CString UnrecognisedRoot(const IsDocDocumentDetail& detail);
    // What checking the attachment found, naming it; empty for a confirmed or unchecked one.
    static CString SupplementProblem(const CsSupplementPtr& supplement);

    // A whole number as the program's languages write it in these texts: its digits grouped by three from the right,
    // the groups parted by no-break spaces, as the invoice page writes amounts ("1 250 000").
    static CString Grouped(std::uint64_t number);
    // About how many lines an invoice written with each element on a line of its own (as the benchmark's) may have
    // for the program to open it: the XML layer's bound on nodes over the nodes one such line makes, rounded down to a
    // thousand (to a hundred below ten thousand). The refusal names it beside the bound, as an example.
    static int GetLineLimit();
};

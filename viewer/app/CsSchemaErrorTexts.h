// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "platform/CString.h"

class CsXmlSchemaValidationException;

// The user's words for what the schema of a document's version refused: one sentence per error, said from what the
// validator found (an element not allowed at its place, a missing child, a value not valid for its type, an
// attribute not allowed or missing), never in the validator's own English. Names and values come from the document
// and are quoted with their invisible characters made visible; the elements the schema expected are named by their
// local names. Texts come from the document library's table in the chosen language.
class CsSchemaErrorTexts
{
public:
    // The error in one sentence; a sound general one where the validator said something this class does not word.
    static CString Describe(const CsXmlSchemaValidationException& error);
    // What the first box of a refused file says below its statement: the version's schema and how many errors it
    // found, then the first of them with its line. Empty for an empty list.
    // further: the errors the check found beyond the listed ones (it keeps its first only); stopped: it stopped
    // counting them, so there were at least that many.
    static CString Summary(const CsList<CsXmlSchemaValidationException>& errors, const CsISDOCVersion& version,
                           int further = 0, bool stopped = false);
    // The line after the listed errors that says how many more there were; empty when there were none.
    static CString Further(int further, bool stopped);
};

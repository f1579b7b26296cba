// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

struct _xmlDoc;

// Digests of the canonical form (Canonical XML 1.0 with comments) of an XML text, file or document, so
// that they do not depend on how the XML happens to be written: attribute order, quoting, the XML
// declaration and white space outside the root element play no part. Algorithms are
// HashAlgorithm::HashAlgorithmEnum values; results are Base64 (standard alphabet, "=" signs), empty
// when no digest results (unparsable input, an algorithm that is not available).
class MARKORA_API CsHashCalculator
{
public:
    static CString CalculateHashFromXml(int algorithm, const CString& xmlText);
    static CString CalculateHashForXmlFile(int algorithm, const CString& path);
    // The document's own CalculateHash when the handle holds a document; empty for an empty handle,
    // an element or an attribute.
    static CString CalculateHashForXml(int algorithm, const CsXmlNodePtr& node);

private:
    static CString CalculateHash(int algorithm, _xmlDoc* doc);
};

// SPDX-License-Identifier: MIT
#include "isdoc/model/CsQvnISDOCConstants.h"

// The namespaces are the targetNamespace values of the published ISDOC schemas (5.x invoice, 6.x
// invoice, 6.x package manifest).
#define ISDOC_NS_5 "http://isdoc.cz/namespace/invoice"
// A macro, because only literals standing side by side are joined into one text by the compiler,
// as the selection forms below need.
#define ISDOC_NS_6 "http://isdoc.cz/namespace/2013"
#define ISDOC_NS_MANIFEST "http://isdoc.cz/namespace/2013/manifest"

const CString CsQvnISDOCConstants::ISDOC_INVOICE_NAMESPACE_URI(ISDOC_NS_5);
const CString CsQvnISDOCConstants::ISDOC_INVOICE_NAMESPACE_URI_6(ISDOC_NS_6);
// The prefix written here must stay equal to ISDOC_INVOICE_SELECTION_NAMESPACE_PREFIX, or queries
// built with that constant would use an undeclared prefix.
const CString CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE("xmlns:inv=" ISDOC_NS_5);
const CString CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE_6("xmlns:inv=" ISDOC_NS_6);
const CString CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE_PREFIX("inv");
const CString CsQvnISDOCConstants::ISDOC_MANIFEST_FILE_NAME("manifest.xml");
const CString CsQvnISDOCConstants::ISDOC_MANIFEST_NAMESPACE_URI(ISDOC_NS_MANIFEST);
const CString CsQvnISDOCConstants::ISDOC_MANIFEST_SELECTION_NAMESPACE("xmlns:m=" ISDOC_NS_MANIFEST);
// Both extensions are stored without the leading dot.
const CString CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION("isdocx");
const CString CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION("isdoc");

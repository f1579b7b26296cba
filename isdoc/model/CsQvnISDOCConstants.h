// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"

// Fixed texts of the ISDOC standard: the namespaces with the selection forms that the XML layer takes
// for XPath ("xmlns:prefix=namespace"), the package manifest's name and the file extensions.
class FAKTURON_API CsQvnISDOCConstants
{
public:
    // ISDOC 5.x invoices.
    static const CString ISDOC_INVOICE_NAMESPACE_URI;
    // ISDOC 6 invoices.
    static const CString ISDOC_INVOICE_NAMESPACE_URI_6;
    static const CString ISDOC_INVOICE_SELECTION_NAMESPACE;
    static const CString ISDOC_INVOICE_SELECTION_NAMESPACE_6;
    static const CString ISDOC_INVOICE_SELECTION_NAMESPACE_PREFIX;
    static const CString ISDOC_MANIFEST_FILE_NAME;
    // The manifest of an ISDOC 6 package (.isdocx).
    static const CString ISDOC_MANIFEST_NAMESPACE_URI;
    static const CString ISDOC_MANIFEST_SELECTION_NAMESPACE;
    static const CString ISDOC_PACKAGE_EXTENSION;
    static const CString ISDOC_STANDALONE_EXTENSION;
};

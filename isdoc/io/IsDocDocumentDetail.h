// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "xml/CsXmlDocPtr.h"

// Document kinds a file is recognised as.
class FAKTURON_API IsDocDocumentTypes
{
public:
    enum Document
    {
        None = -1,
        Invoice = 0
    };
};

// What recognising one file found: the parsed XML, the kind (an invoice or nothing), the ISDOC document
// type (1 to 6; -1 when not read), the declared version (5.1.0 when not declared), whether that combination
// is supported, and whether the file was an .isdocx package. Copies share the XML document.
struct FAKTURON_API IsDocDocumentDetail
{
    // A new empty XML document, nothing recognised.
    IsDocDocumentDetail();
    IsDocDocumentDetail(const IsDocDocumentDetail& other);
    IsDocDocumentDetail& operator=(const IsDocDocumentDetail& other);
    ~IsDocDocumentDetail();

    // Nothing recognised: kind and type -1, version 5.1.0, both flags 0. The XML document stays.
    void Init();

    CsXmlDocPtr m_pXmlDoc;
    int m_iDocumentKind;
    int m_iDocumentType;
    CsISDOCVersion m_Version;
    int m_bSupported;
    int m_bPackage;

private:
    void Copy(const IsDocDocumentDetail& other);
};

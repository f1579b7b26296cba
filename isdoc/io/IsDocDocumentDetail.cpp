// SPDX-License-Identifier: MIT
#include "isdoc/io/IsDocDocumentDetail.h"

#include "xml/CsXmlDoc.h"

// Resets and copies what recognition found; Init sets every member except m_pXmlDoc, which comes
// from its own default construction or from Copy.
IsDocDocumentDetail::IsDocDocumentDetail()
{
    Init();
}

IsDocDocumentDetail::IsDocDocumentDetail(const IsDocDocumentDetail& other)
{
    Copy(other);
}

IsDocDocumentDetail& IsDocDocumentDetail::operator=(const IsDocDocumentDetail& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

IsDocDocumentDetail::~IsDocDocumentDetail() = default;

void IsDocDocumentDetail::Init()
{
    // None is -1 because 0 already means an invoice.
    m_iDocumentKind = IsDocDocumentTypes::None;
    m_Version.Clear();
    m_iDocumentType = -1;
    m_bSupported = 0;
    m_bPackage = 0;
}

void IsDocDocumentDetail::Copy(const IsDocDocumentDetail& other)
{
    // Init leaves this handle alone, so only Copy moves a detail over to another XML document.
    m_pXmlDoc = other.m_pXmlDoc;
    m_iDocumentKind = other.m_iDocumentKind;
    m_iDocumentType = other.m_iDocumentType;
    m_Version = other.m_Version;
    m_bSupported = other.m_bSupported;
    m_bPackage = other.m_bPackage;
}

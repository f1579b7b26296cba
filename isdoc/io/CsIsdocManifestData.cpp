// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsdocManifestData.h"

// Holds a single string as a plain value: copying is memberwise, and clearing, comparing and
// access all work on that string alone. The name is stored as given, so an empty one is a valid
// state, the same that Clear leaves behind.
CsIsdocManifestData::CsIsdocManifestData() = default;

CsIsdocManifestData::CsIsdocManifestData(const CsIsdocManifestData& other) = default;

CsIsdocManifestData& CsIsdocManifestData::operator=(const CsIsdocManifestData& other) = default;

CsIsdocManifestData::~CsIsdocManifestData() = default;

void CsIsdocManifestData::Clear()
{
    m_strMainDocumentFileName.Empty();
}

int CsIsdocManifestData::operator==(const CsIsdocManifestData& other) const
{
    return m_strMainDocumentFileName == other.m_strMainDocumentFileName ? 1 : 0;
}

int CsIsdocManifestData::operator!=(const CsIsdocManifestData& other) const
{
    // Negates operator==, so the two cannot disagree.
    return *this == other ? 0 : 1;
}

CString CsIsdocManifestData::GetMainDocumentFileName() const
{
    return m_strMainDocumentFileName;
}

void CsIsdocManifestData::SetMainDocumentFileName(const CString& name)
{
    m_strMainDocumentFileName = name;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"

// What the manifest of an ISDOC 6 package ("manifest.xml") says: the entry name of the main document.
class FAKTURON_API CsIsdocManifestData
{
public:
    CsIsdocManifestData();
    CsIsdocManifestData(const CsIsdocManifestData& other);
    CsIsdocManifestData& operator=(const CsIsdocManifestData& other);
    virtual ~CsIsdocManifestData();

    void Clear();
    // Exact comparison of the names.
    int operator==(const CsIsdocManifestData& other) const;
    int operator!=(const CsIsdocManifestData& other) const;

    CString GetMainDocumentFileName() const;
    void SetMainDocumentFileName(const CString& name);

private:
    CString m_strMainDocumentFileName;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"
#include "common/SmartPtr.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsIsdocManifestData.h"
#include "platform/CString.h"

// Reads (and, for saving, writes) the manifest of an ISDOC 6 package: root "manifest" in the ISDOC 2013
// manifest namespace with one "maindocument" whose "filename" attribute names the main document's entry.
class FAKTURON_API CsIsdocManifestDataFiller : public CsCountRefBase
{
public:
    CsIsdocManifestDataFiller();
    ~CsIsdocManifestDataFiller() override;

    // FALSE when no file exists at path or it is not XML; otherwise data holds the main document's name
    // ("" when the manifest names none) and the result is TRUE.
    virtual int ReadManifest(const CString& path, CsIsdocManifestData& data);
    // The same for manifest bytes already in memory.
    virtual int ReadManifestText(const CString& text, CsIsdocManifestData& data);

    // Writes the manifest naming data's main document, the manifest namespace declared as the default one.
    // FALSE for an empty path or when it cannot be written; an existing file is replaced only when complete.
    virtual int WriteManifest(const CsIsdocManifestData& data, const CString& path);
    // The manifest in a new file of the user's temporary folder, created exclusively; its path, or "" when it
    // could not be written. The caller deletes the file.
    virtual CString WriteManifestToTempFile(const CsIsdocManifestData& data);

    static SmartPtr<CsIsdocManifestDataFiller> Create();
    // The main document's name from the manifest file; "" when it is missing or unreadable.
    static CString GetMainDocumentFileName(const CString& path);
};

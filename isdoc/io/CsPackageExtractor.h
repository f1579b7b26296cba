// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "platform/CString.h"

// Finds and extracts the main document of an .isdocx package: the entry the manifest ("manifest.xml" at the
// archive root) names when that entry exists and has the extension isdoc, else the first entry with the
// extension isdoc. Names are compared ignoring case.
class FAKTURON_API CsPackageExtractor
{
public:
    // Extracts the main document to target (an existing file is replaced once the entry has been read
    // whole and checked). FALSE when the package has no main document or extraction fails; the main
    // document is bounded by CsZipHelper::GetMaxDocumentSize.
    static int ExtractIsDocDocumentTo(const CString& package, const CString& target);

private:
    static int GetIsDocDocumentZipIndex(const CString& package);
    static CString GetPreferredIsdocFileNameFromManifest(const CString& package);
};

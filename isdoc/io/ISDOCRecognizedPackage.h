// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/io/IsDocDocumentDetail.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <memory>

class CsPackageFile;

// The result of loading one file for the viewer: the recognition (with the parsed XML kept), the factory of
// the document's version, the loaded model document, the schema errors that kept it from loading, and
// whether everything succeeded (m_bComplete). For a package, the file as it was opened for all of that
// (m_pPackageFile), which whoever keeps the document keeps with it to take the attachments from.
struct FAKTURON_API ISDOCRecognizedPackage
{
    ISDOCRecognizedPackage();
    ISDOCRecognizedPackage(ISDOCRecognizedPackage& other);
    ISDOCRecognizedPackage(const ISDOCRecognizedPackage& other);
    ISDOCRecognizedPackage& operator=(const ISDOCRecognizedPackage& other);
    ~ISDOCRecognizedPackage();

    // Nothing recognised or loaded: detail Init, handles null, path and errors empty, complete 0.
    void Init();

    IsDocDocumentDetail m_Detail;
    CsIsDocDocumentPtr m_pDocument;
    CsIsDocFillFactoryPtr m_pFactory;
    int m_bComplete;
    CString m_sSourcePath;
    CsList<CsXmlSchemaValidationException> m_SchemaErrors;
    // The schema check keeps its first errors only: how many more it found beyond m_SchemaErrors, and whether it
    // stopped counting (then at least that many).
    int m_iFurtherSchemaErrors;
    bool m_bSchemaErrorsStopped;
    // Null for a plain document.
    std::shared_ptr<CsPackageFile> m_pPackageFile;

private:
    void Copy(const ISDOCRecognizedPackage& other);
};

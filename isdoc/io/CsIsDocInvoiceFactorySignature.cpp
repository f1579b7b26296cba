// SPDX-License-Identifier: MIT
// Signature checks of the factory: a file's signature, and the current source's signature and certificate.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/detail/CsPrivateTempFolder.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlDoc.h"

// Validates XML signatures for a file on disk or for the source document the factory currently
// holds. For a path, the extension picks the route: the main document of a package is extracted to
// a temporary folder first, while a standalone document is verified where it lies. The other
// methods fetch the current source on every call and pass the question on to it; without a source
// they give Error or a default-constructed object.
CsSignatureValidationResult::ValidationResult CsIsDocInvoiceFactory::AuthenticateDocument(const CString& path)
{
    if (!CsFileUtils::FileExists(path))
    {
        return CsSignatureValidationResult::Error;
    }
    if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        // The main document is checked as extracted; the folder goes with it on every way out.
        CsPrivateTempFolder temp;
        const CString mainDocument = temp.NewFile(CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION);
        // The empty name is tested first, so extraction never runs without a target path.
        if (mainDocument.IsEmpty() || !CsPackageExtractor::ExtractIsDocDocumentTo(path, mainDocument))
        {
            return CsSignatureValidationResult::Error;
        }
        // The check finishes before temp is destroyed, so the extracted file still exists while it
        // is read.
        return CsXmlDSignature::VerifyXmlFileX509Signature(mainDocument);
    }
    if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_STANDALONE_EXTENSION))
    {
        return CsXmlDSignature::VerifyXmlFileX509Signature(path);
    }
    // An unknown extension gives the same Error as a missing file.
    return CsSignatureValidationResult::Error;
}

CsSignatureValidationResult::ValidationResult CsIsDocInvoiceFactory::AuthenticateCurrentDocument()
{
    CsXmlDocPtr source = GetCurrentSource();
    return source.Ptr() ? source->ValidateX509Signature() : CsSignatureValidationResult::Error;
}

CsCertInfo CsIsDocInvoiceFactory::GetSignatureCertInfo()
{
    CsXmlDocPtr source = GetCurrentSource();
    return source.Ptr() ? source->GetX509CertInfo() : CsCertInfo();
}

CsSignatureReport CsIsDocInvoiceFactory::GetSignatureReport()
{
    CsXmlDocPtr source = GetCurrentSource();
    return source.Ptr() ? source->ValidateX509SignatureReport() : CsSignatureReport();
}

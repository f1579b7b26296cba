// SPDX-License-Identifier: MIT
// Document recognition and loading from bytes the caller has read: the same road as from a path, with nothing read
// from the file again, so that what the caller shows of the file is what was checked.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "platform/CException.h"
#include "xml/CsXmlDoc.h"
#include "xml/XmlExceptionCodes.h"

namespace
{
// Parses the bytes as the document of the path; the tree, or null with the reasons why it is not one.
CsXmlDocPtr ParseDocument(const CString& path, const CString& bytes, CsList<CsXmlSchemaValidationException>& reasons)
{
    // A document is parsed in memory whole: one larger than the document limit is not read at all.
    if (static_cast<std::uintmax_t>(bytes.GetLength()) > CsZipHelper::GetMaxDocumentSize())
    {
        CsXmlSchemaValidationException reason(XmlExceptionCodes::LOAD_FAILED, -1, -1,
                                              CString("The document is larger than the size limit."));
        reason.m_iReason = CsXmlSchemaValidationException::lrTooLarge;
        reasons.Add(reason);
        return CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr));
    }
    CsXmlDocPtr document(new CsXmlDoc(path));
    if (document->Load(bytes, TRUE))
    {
        return document;
    }
    const CsList<CsXmlSchemaValidationException> found = document->GetLastValidationExceptions();
    for (int i = 0; i < found.GetCount(); ++i)
    {
        reasons.Add(found.GetAt(i));
    }
    if (found.GetCount() == 0 && document->GetUnderlyingDoc() != nullptr)
    {
        // Parsed, but without a root element.
        CsXmlSchemaValidationException reason(XmlExceptionCodes::LOAD_FAILED, -1, -1,
                                              CString("The document has no root element."));
        reason.m_iReason = CsXmlSchemaValidationException::lrEmpty;
        reasons.Add(reason);
    }
    return CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr));
}
} // namespace

ISDOCRecognizedPackage CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(const CString& path, const CString& bytes)
{
    if (CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        return LoadISDOCDocumentComplete(path);
    }
    ISDOCRecognizedPackage package;
    package.Init();
    package.m_sSourcePath = path;
    package.m_Detail = CreateDetail();
    try
    {
        CsXmlDocPtr document = ParseDocument(path, bytes, package.m_SchemaErrors);
        if (document.Ptr() != nullptr)
        {
            package.m_Detail.m_pXmlDoc = document;
            RecognizeDocumentType(document, &package.m_Detail);
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    CompletePackage(package);
    return package;
}

// SPDX-License-Identifier: MIT
// Document recognition and loading from bytes the caller has read: the same road as from a path, with nothing read
// from the file again, so that what the caller shows of the file is what was checked.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "platform/CException.h"
#include "xml/CsXmlDoc.h"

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
        // A document is parsed in memory whole: one larger than the document limit is not read at all.
        if (static_cast<std::uintmax_t>(bytes.GetLength()) > CsZipHelper::GetMaxDocumentSize())
        {
            package.m_SchemaErrors.Add(LoadFailure(CsXmlSchemaValidationException::lrTooLarge,
                                                   "The document is larger than the size limit."));
        }
        else
        {
            CsXmlDocPtr document(new CsXmlDoc(path));
            if (document->Load(bytes, TRUE))
            {
                package.m_Detail.m_pXmlDoc = document;
                RecognizeDocumentType(document, &package.m_Detail);
            }
            else
            {
                AddLoadFailures(document, package.m_SchemaErrors);
            }
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    CompletePackage(package);
    return package;
}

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
    RecognizeDocument(path, package.m_Detail, &package.m_SchemaErrors, &bytes);
    CompletePackage(package);
    return package;
}

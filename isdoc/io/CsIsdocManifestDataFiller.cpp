// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsdocManifestDataFiller.h"

#include "common/CsFileUtils.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "xml/CsXmlDoc.h"

namespace
{
int ReadFrom(CsXmlDocPtr doc, int loaded, CsIsdocManifestData& data)
{
    if (!loaded)
    {
        return FALSE;
    }
    doc->SetSelectionNamespace(CsQvnISDOCConstants::ISDOC_MANIFEST_SELECTION_NAMESPACE);
    data.SetMainDocumentFileName(doc->GetText("//m:manifest/m:maindocument/@filename").m_Value);
    return TRUE;
}
} // namespace

CsIsdocManifestDataFiller::CsIsdocManifestDataFiller() = default;

CsIsdocManifestDataFiller::~CsIsdocManifestDataFiller() = default;

int CsIsdocManifestDataFiller::ReadManifest(const CString& path, CsIsdocManifestData& data)
{
    if (!CsFileUtils::FileExists(path))
    {
        return FALSE;
    }
    data.Clear();
    CsXmlDocPtr doc(new CsXmlDoc(path));
    return ReadFrom(doc, doc->Load(), data);
}

int CsIsdocManifestDataFiller::ReadManifestText(const CString& text, CsIsdocManifestData& data)
{
    data.Clear();
    CsXmlDocPtr doc;
    return ReadFrom(doc, doc->Load(text, 1), data);
}

SmartPtr<CsIsdocManifestDataFiller> CsIsdocManifestDataFiller::Create()
{
    return SmartPtr<CsIsdocManifestDataFiller>(new CsIsdocManifestDataFiller());
}

CString CsIsdocManifestDataFiller::GetMainDocumentFileName(const CString& path)
{
    CsIsdocManifestData data;
    return Create()->ReadManifest(path, data) ? data.GetMainDocumentFileName() : CString();
}

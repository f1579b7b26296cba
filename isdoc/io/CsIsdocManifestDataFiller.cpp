// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsdocManifestDataFiller.h"

#include "common/CsFileUtils.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "xml/CsXmlDoc.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace
{
// Turns manifest XML into a CsIsdocManifestData and back. Both readers load a document, from a
// file or from text, and end in ReadFrom, which stops on a failed load and otherwise takes the
// name by XPath. Writing builds the tree and saves it to a path; the temporary-file variant makes
// the file first and then goes through WriteManifest.
int ReadFrom(CsXmlDocPtr doc, int loaded, CsIsdocManifestData& data)
{
    if (!loaded)
    {
        return FALSE;
    }
    // Must come before the query, whose prefix m is bound here.
    doc->SetSelectionNamespace(CsQvnISDOCConstants::ISDOC_MANIFEST_SELECTION_NAMESPACE);
    data.SetMainDocumentFileName(doc->GetText("/m:manifest/m:maindocument/@filename").m_Value);
    return TRUE;
}
} // namespace

CsIsdocManifestDataFiller::CsIsdocManifestDataFiller() = default;

CsIsdocManifestDataFiller::~CsIsdocManifestDataFiller() = default;

int CsIsdocManifestDataFiller::ReadManifest(const CString& path, CsIsdocManifestData& data)
{
    // Returning before Clear leaves data as it was for a missing file, whereas a file that fails
    // to load leaves it emptied.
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

int CsIsdocManifestDataFiller::WriteManifest(const CsIsdocManifestData& data, const CString& path)
{
    if (path.IsEmpty())
    {
        return FALSE;
    }
    CsXmlDocPtr doc;
    doc->CreateNewDocument();
    CsXmlNodePtr root = doc->AppendChild(doc->CreateFreeElement("manifest"));
    if (!root.Ptr())
    {
        return FALSE;
    }
    CsXmlNodePtr main = root->AppendChild(root->CreateFreeElement("maindocument"));
    if (!main.Ptr())
    {
        return FALSE;
    }
    main->AppendChild(main->CreateFreeAttribute("filename", data.GetMainDocumentFileName()));
    doc->AddDocumentNamespace("", CsQvnISDOCConstants::ISDOC_MANIFEST_NAMESPACE_URI);
    return doc->Save(path) ? TRUE : FALSE;
}

CString CsIsdocManifestDataFiller::WriteManifestToTempFile(const CsIsdocManifestData& data)
{
    std::string pattern = CsFileUtils::CombinePath(CsFileUtils::GetTempFolder(), "manifest-XXXXXX.xml").Str();
    // The 4 is the length of ".xml", the suffix kept after the six X. mkstemps writes the chosen
    // name into pattern itself, so path can be built only afterwards.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
    {
        return CString();
    }
    ::close(fd);
    const CString path(pattern.c_str());
    if (!WriteManifest(data, path))
    {
        // The file already exists from mkstemps, and a caller given "" would have no path to
        // delete it by.
        CsFileUtils::DeleteFile(path);
        return CString();
    }
    return path;
}

SmartPtr<CsIsdocManifestDataFiller> CsIsdocManifestDataFiller::Create()
{
    return SmartPtr<CsIsdocManifestDataFiller>(new CsIsdocManifestDataFiller());
}

CString CsIsdocManifestDataFiller::GetMainDocumentFileName(const CString& path)
{
    CsIsdocManifestData data;
    // A failed read and a manifest without a name both give "", so callers cannot tell them apart
    // here.
    return Create()->ReadManifest(path, data) ? data.GetMainDocumentFileName() : CString();
}

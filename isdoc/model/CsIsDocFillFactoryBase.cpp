// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include "common/CsFileUtils.h"
#include "isdoc/model/CsIsDocFillerBase.h"

#include <utility>

// Holds the state that filler factories share: the ISDOC version, the last document path and the
// XPath prefix. The version is fixed at construction because its setter is private, while the path
// and prefix can change during use.
CsIsDocFillFactoryBase::CsIsDocFillFactoryBase() = default;

CsIsDocFillFactoryBase::CsIsDocFillFactoryBase(const CsISDOCVersion& version)
{
    SetDocumentVersion(version);
}

CsIsDocFillFactoryBase::~CsIsDocFillFactoryBase() = default;

void CsIsDocFillFactoryBase::SetLastDocumentFilePath(CString path)
{
    m_strLastDocumentFilePath = std::move(path);
}

CString CsIsDocFillFactoryBase::GetLastDocumentFilePath()
{
    // Existence is tested on every call and the stored path is kept, so a deleted file gives an
    // empty string and its path is returned again once the file is back.
    if (m_strLastDocumentFilePath.IsEmpty() || !CsFileUtils::FileExists(m_strLastDocumentFilePath))
    {
        return CString();
    }
    return m_strLastDocumentFilePath;
}

CsDocSaveCtx CsIsDocFillFactoryBase::GetSaveCtx(CString path)
{
    CsDocSaveCtx context;
    context.SetDocumentPath(path);
    return context;
}

CString CsIsDocFillFactoryBase::GetSelectionNamespaceAlias()
{
    return m_strSelectionNamespaceAlias;
}

void CsIsDocFillFactoryBase::SetSelectionNamespaceAlias(CString alias)
{
    m_strSelectionNamespaceAlias = std::move(alias);
}

CsISDOCVersion CsIsDocFillFactoryBase::GetDocumentVersion() const
{
    return m_DocumentVersion;
}

void CsIsDocFillFactoryBase::SetDocumentVersion(const CsISDOCVersion& version)
{
    m_DocumentVersion = version;
}

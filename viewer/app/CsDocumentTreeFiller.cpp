// SPDX-License-Identifier: MIT
#include "viewer/app/CsDocumentTreeFiller.h"

#include "common/CsFileUtils.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsSupplements.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/app/CsVisibleText.h"

CsDocumentTreeFiller::CsDocumentTreeFiller(CsIsDocInvoicePtr invoice) : m_pInvoice(std::move(invoice)) {}

int CsDocumentTreeFiller::RootImage(int signatureState)
{
    switch (signatureState)
    {
    case 2:
        return CsDocumentTreeImage::SignatureValid;
    case 0:
    case 4:
        return CsDocumentTreeImage::SignatureWarning;
    default:
        return CsDocumentTreeImage::SignatureInvalid;
    }
}

CsDocumentTreeNode CsDocumentTreeFiller::Build(int signatureState)
{
    m_mapFolders.clear();
    CsDocumentTreeNode root;
    root.m_iData = CsDocumentTreeData::Root;
    root.m_iImage = RootImage(signatureState);
    root.m_bExpanded = TRUE;
    if (!m_pInvoice.Ptr())
    {
        return root;
    }
    // Each item stands alone on its line, so the document's texts need no isolate (whose mark would also stand in
    // the way of the tree's type-ahead): their controls, and in the document's number every character that draws
    // nothing, show as U+FFFD, as on the page.
    root.m_strText = CsVisibleText::ShownIdentifier(m_pInvoice->GetId());
    CsSupplementsPtr supplements = m_pInvoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        AddSupplement(root, i, supplement->GetFileName(), supplement->IsPreview(), supplement->ExistsInArchive(),
                      supplement->IsDigestValid(), CsRefusalTexts::SupplementProblem(supplement));
    }
    return root;
}

void CsDocumentTreeFiller::AddSupplement(CsDocumentTreeNode& root, int index, const CString& fileName, BOOL preview,
                                         BOOL exists, BOOL digestValid, const CString& toolTip)
{
    // Empty pieces (a leading separator, doubled separators) name no folder.
    CsList<CString> pieces;
    const CsList<CString> all = CsFileUtils::SplitPath(fileName);
    for (int i = 0; i < all.GetCount(); ++i)
    {
        if (!all.GetAt(i).IsEmpty())
        {
            pieces.Add(all.GetAt(i));
        }
    }
    if (pieces.GetCount() == 0)
    {
        pieces.Add(fileName);
    }
    CsDocumentTreeNode* parent = &root;
    CString key;
    for (int i = 0; i + 1 < pieces.GetCount(); ++i)
    {
        key = key.IsEmpty() ? pieces.GetAt(i) : key + "\\" + pieces.GetAt(i);
        auto found = m_mapFolders.find(key);
        if (found == m_mapFolders.end())
        {
            CsDocumentTreeNode folder;
            folder.m_strText = CsVisibleText::Shown(pieces.GetAt(i));
            folder.m_iData = CsDocumentTreeData::Folder;
            folder.m_iImage = CsDocumentTreeImage::Folder;
            folder.m_bExpanded = TRUE;
            parent->m_lstChildren.push_back(std::move(folder));
            found = m_mapFolders.emplace(key, &parent->m_lstChildren.back()).first;
        }
        parent = found->second;
    }
    // The attachment's own item is never shared: two attachments of one name are two items.
    CsDocumentTreeNode item;
    item.m_strText = CsVisibleText::Shown(pieces.GetAt(pieces.GetCount() - 1));
    item.m_bBold = preview ? TRUE : FALSE;
    item.m_strToolTip = toolTip;
    if (exists)
    {
        item.m_iData = index;
        item.m_iImage = digestValid ? CsDocumentTreeImage::DigestValid : CsDocumentTreeImage::DigestInvalid;
    }
    else
    {
        item.m_iData = CsDocumentTreeData::Missing;
        item.m_iImage = CsDocumentTreeImage::Missing;
    }
    parent->m_lstChildren.push_back(std::move(item));
}

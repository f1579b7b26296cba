// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <list>
#include <map>

// Item data of the document tree's items: the root, a folder node, an attachment missing from the package; an
// attachment present in it carries its index in the document's attachment list.
namespace CsDocumentTreeData
{
constexpr int Root = -1;
constexpr int Folder = -2;
constexpr int Missing = -3;
} // namespace CsDocumentTreeData

// Images of the document tree, in the order of its image list.
namespace CsDocumentTreeImage
{
constexpr int Folder = 0;
constexpr int DigestValid = 1;
constexpr int DigestInvalid = 2;
constexpr int Missing = 3;
constexpr int SignatureValid = 4;
constexpr int SignatureInvalid = 5;
constexpr int SignatureWarning = 6;
} // namespace CsDocumentTreeImage

// One item of the document tree, computed away from the window.
struct CsDocumentTreeNode
{
    CString m_strText;
    int m_iData = CsDocumentTreeData::Root;
    int m_iImage = CsDocumentTreeImage::Folder;
    BOOL m_bBold = FALSE;
    BOOL m_bExpanded = FALSE;
    // Shown when the pointer rests on the item: why an attachment did not check.
    CString m_strToolTip;
    // A list, so that an item stays where it is while siblings are added.
    std::list<CsDocumentTreeNode> m_lstChildren;
};

// Arranges the open invoice and its attachments into the document tree: the invoice's id as the root with the image
// of its signature state, and below it the attachments by the folders of their names ("\" and "/" both separate).
// Folder nodes of one name are shared; every attachment gets an item of its own, also when two attachments carry
// the same name.
class CsDocumentTreeFiller
{
public:
    explicit CsDocumentTreeFiller(CsIsDocInvoicePtr invoice);

    // The root image of a signature state: 2 valid; 0 no signature and 4 valid with a certificate outside its
    // validity the warning; anything else invalid.
    static int RootImage(int signatureState);
    // The whole tree; a root alone when the invoice has no attachments, an empty text when there is no invoice.
    CsDocumentTreeNode Build(int signatureState);
    // Adds the attachment at index (its name, preview flag, presence and digest state, and the tooltip saying
    // why it did not check) below the root.
    void AddSupplement(CsDocumentTreeNode& root, int index, const CString& fileName, BOOL preview, BOOL exists,
                       BOOL digestValid, const CString& toolTip = CString());

private:
    CsIsDocInvoicePtr m_pInvoice;
    // Folder nodes by the names leading to them, joined with "\".
    std::map<CString, CsDocumentTreeNode*> m_mapFolders;
};

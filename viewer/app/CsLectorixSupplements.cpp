// SPDX-License-Identifier: MIT
// The reader's work on the attachments of an opened package: their names, copies in the private temporary folder,
// extraction to a chosen file or folder, and the facts of the invoice that name the attachments folder.
#include "common/CsFileUtils.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/model/CsIDCompanyContact.h"
#include "isdoc/model/CsIDCustomer.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIDSupplier.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsSupplements.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderResources.h"

namespace
{
CsSupplementPtr SupplementAt(const CsIsDocInvoicePtr& invoice, int index)
{
    if (!invoice.Ptr() || index < 0)
    {
        return CsSupplementPtr(nullptr);
    }
    CsSupplementsPtr list = invoice->GetSupplementList();
    return index < list->GetCount() ? list->GetAt(index) : CsSupplementPtr(nullptr);
}
} // namespace

int CsLectorix::GetSupplementCount() const
{
    const CsIsDocInvoicePtr invoice = GetInvoice();
    return invoice.Ptr() ? invoice->GetSupplementList()->GetCount() : 0;
}

CString CsLectorix::GetSupplementName(int index) const
{
    const CsSupplementPtr supplement = SupplementAt(GetInvoice(), index);
    return supplement.Ptr() ? supplement->GetFileName() : CString();
}

BOOL CsLectorix::SupplementExists(int index) const
{
    const CsSupplementPtr supplement = SupplementAt(GetInvoice(), index);
    return IsPackage() && supplement.Ptr() && supplement->ExistsInArchive() ? TRUE : FALSE;
}

CString CsLectorix::GetSupplementFileName(int index) const
{
    if (!IsPackage() || index < 0)
    {
        return CString();
    }
    return SupplementLeafName(GetSupplementName(index));
}

int CsLectorix::ExtractSupplementTo(int index, const CString& target, BOOL replace)
{
    CsSupplementPtr supplement = SupplementAt(GetInvoice(), index);
    if (!IsPackage() || target.IsEmpty() || !supplement.Ptr())
    {
        return 0;
    }
    // The package reader finds the entry by its name in the document and writes it beside the target, then renames
    // it over the target (or links it, when an existing file must stay), once the bytes are those the check read;
    // a confirmed digest is confirmed again (the reader decides that under its lock, in turn with the check). A
    // changed or unreadable package is recorded on the attachment by the reader, and only a file written is
    // recorded as the attachment's file.
    const CsPackageFile::WriteResult result = m_pPackageFile->WriteSupplement(supplement, target, replace, TRUE);
    if (result != CsPackageFile::wrWritten)
    {
        return 0;
    }
    supplement->SetFullDiskPath(target);
    return 1;
}

BOOL CsLectorix::ExtractSupplementToTemp(int index, CString& target)
{
    if (target.IsEmpty())
    {
        // A new file of the private temporary folder, made exclusively, with the attachment's extension.
        CString extension = CsFileUtils::GetExtension(GetSupplementFileName(index));
        // The extension names the copy's type for the desktop; anything but plain letters and digits is dropped.
        for (int i = 0; i < extension.GetLength(); ++i)
        {
            const char c = extension[i];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) || i >= 16)
            {
                extension.Empty();
                break;
            }
        }
        target = CsTempFolder::WriteNewFile(extension, std::string_view());
    }
    if (target.IsEmpty() || !ExtractSupplementTo(index, target, TRUE))
    {
        if (!target.IsEmpty())
        {
            CsTempFolder::DeleteFile(target);
        }
        target.Empty();
        return FALSE;
    }
    return TRUE;
}

CString CsLectorix::OpenSupplementTemp(int index)
{
    CString target;
    return ExtractSupplementToTemp(index, target) ? target : CString();
}

void CsLectorix::DeleteSupplementTemp()
{
    if (!m_strSupplementTemp.IsEmpty())
    {
        CsTempFolder::DeleteFile(m_strSupplementTemp);
        m_strSupplementTemp.Empty();
    }
}

void CsLectorix::SelectSupplement(int index)
{
    m_iSelectedSupplement = index;
    DeleteSupplementTemp();
    CString target;
    if (index >= 0 && ExtractSupplementToTemp(index, target))
    {
        m_strSupplementTemp = target;
    }
}

CString CsLectorix::GetSupplementProblem(int index) const
{
    return IsPackage() ? CsRefusalTexts::SupplementProblem(SupplementAt(GetInvoice(), index)) : CString();
}

CString CsLectorix::GetSupplementFailure(int index) const
{
    const CString problem = GetSupplementProblem(index);
    if (!problem.IsEmpty())
    {
        return problem;
    }
    CString text;
    text.Format(LoadResString(ReaderText::SupplementNotExtracted).GetString(),
                CsVisibleText::Isolated(GetSupplementFileName(index)).GetString());
    const CString reason = CsFailureTexts::NewFileReason(CsFileUtils::AppendToFolder(CsTempFolder::GetPath(), "x"));
    return reason.IsEmpty() ? text : text + "\n" + reason;
}

BOOL CsLectorix::IsSupplementChanged(int index) const
{
    const CsSupplementPtr supplement = SupplementAt(GetInvoice(), index);
    return SupplementExists(index) && (supplement->GetCheckState() == CsIDSupplement::csDigestMismatch ||
                                       supplement->GetCheckState() == CsIDSupplement::csChanged)
               ? TRUE
               : FALSE;
}

CsIDSupplement::CheckState CsLectorix::GetSupplementCheckState(int index) const
{
    const CsSupplementPtr supplement = SupplementAt(GetInvoice(), index);
    return SupplementExists(index) ? supplement->GetCheckState() : CsIDSupplement::csMissing;
}

CsReaderResult CsLectorix::GetSupplementRecords() const
{
    CsReaderResult result(1);
    for (int i = 0; i < GetSupplementCount(); ++i)
    {
        const CString problem = GetSupplementProblem(i);
        if (!problem.IsEmpty())
        {
            result.AddRecord(CsStatusRecord::Warning, problem);
        }
    }
    return result;
}

CsSupplementSaver::Result CsLectorix::SaveAllSupplements(const CString& folder, const std::set<int>& skipped)
{
    CsList<CsSupplementSaver::Item> items;
    for (int i = 0; i < GetSupplementCount(); ++i)
    {
        if (SupplementExists(i) && skipped.count(i) == 0)
        {
            items.Add(CsSupplementSaver::Item{i, GetSupplementName(i)});
        }
    }
    return CsSupplementSaver::SaveAll(folder, items,
                                      [this](int index, const CString& target, BOOL replace)
                                      { return ExtractSupplementTo(index, target, replace) ? TRUE : FALSE; });
}

CsDocumentFacts CsLectorix::GetDocumentFacts() const
{
    CsDocumentFacts facts;
    CsIsDocInvoicePtr invoice = GetInvoice();
    if (!invoice.Ptr())
    {
        return facts;
    }
    CsSupplierPtr supplier = invoice->GetSupplier();
    if (supplier.Ptr() && supplier->GetAccountingParty().Ptr())
    {
        facts.m_strSenderId = supplier->GetAccountingParty()->GetId();
        facts.m_strSenderName = supplier->GetAccountingParty()->GetName();
    }
    CsCustomerPtr customer = invoice->GetCustomer();
    if (customer.Ptr() && customer->GetAccountingParty().Ptr())
    {
        facts.m_strRecipientId = customer->GetAccountingParty()->GetId();
        facts.m_strRecipientName = customer->GetAccountingParty()->GetName();
    }
    facts.m_strFileName = CsFileUtils::GetFileName(GetDisplayPath());
    facts.m_strDocumentId = invoice->GetId();
    return facts;
}

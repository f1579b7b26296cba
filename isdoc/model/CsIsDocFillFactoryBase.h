// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCountRefBase.h"
#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsDocSaveCtx.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"

// Base of the filler factories: one factory stands for one ISDOC version and hands out the filler of every
// model kind for it. A document keeps its factory through CsIsDocFillFactoryPtr and every part of the model
// asks that factory for its filler (CsIsDocBase::GetInstanceFiller).
//
// The filler getters take no argument and return a new filler, never an empty handle, bound to this factory
// and to its current source document. They are declared here, on the base the documents hold, so the model
// never has to down-cast to the reading subsystem's invoice factory.
class FAKTURON_API CsIsDocFillFactoryBase : public CsCountRefBase
{
public:
    ~CsIsDocFillFactoryBase() override;

    virtual void SetLastDocumentFilePath(CString path);
    // The path last loaded or saved through this factory while a file or folder exists there, else "".
    virtual CString GetLastDocumentFilePath();
    // A new save context for the document at path.
    virtual CsDocSaveCtx GetSaveCtx(CString path);
    // 1 when this factory can fill a document of the fragment type (IsDocTypes::ClassTypes).
    virtual int IsSupportingDocType(int fragmentType) = 0;
    // The XPath prefix of invoice elements: "inv" while reading, empty while writing.
    virtual CString GetSelectionNamespaceAlias();
    virtual void SetSelectionNamespaceAlias(CString alias);

    virtual CsIsDocFillerPtr GetInvoiceFiller() = 0;
    virtual CsIsDocFillerPtr GetSupplierFiller() = 0;
    virtual CsIsDocFillerPtr GetDeliveryFiller() = 0;
    virtual CsIsDocFillerPtr GetCustomerFiller() = 0;
    virtual CsIsDocFillerPtr GetPartyFiller() = 0;
    virtual CsIsDocFillerPtr GetAddressFiller() = 0;
    virtual CsIsDocFillerPtr GetPersonFiller() = 0;
    virtual CsIsDocFillerPtr GetRegisterFiller() = 0;
    virtual CsIsDocFillerPtr GetTaxSchemeFiller() = 0;
    virtual CsIsDocFillerPtr GetOrderReferenceFiller() = 0;
    virtual CsIsDocFillerPtr GetDeliveryReferenceFiller() = 0;
    virtual CsIsDocFillerPtr GetOriginalDocReferenceFiller() = 0;
    virtual CsIsDocFillerPtr GetSupplementFiller() = 0;
    virtual CsIsDocFillerPtr GetAmountFiller() = 0;
    virtual CsIsDocFillerPtr GetNonTaxedDepositFiller() = 0;
    virtual CsIsDocFillerPtr GetTaxedDepositFiller() = 0;
    virtual CsIsDocFillerPtr GetTaxTotalFiller() = 0;
    virtual CsIsDocFillerPtr GetTaxCategoryFiller() = 0;
    virtual CsIsDocFillerPtr GetTaxSubTotalFiller() = 0;
    virtual CsIsDocFillerPtr GetLegalMonetaryTotalFiller() = 0;
    virtual CsIsDocFillerPtr GetBankAccountFiller() = 0;
    virtual CsIsDocFillerPtr GetPaymentFiller() = 0;
    virtual CsIsDocFillerPtr GetCashPaymentDetailFiller() = 0;
    virtual CsIsDocFillerPtr GetBankPaymentDetailFiller() = 0;
    virtual CsIsDocFillerPtr GetPaymentMeansFiller() = 0;
    virtual CsIsDocFillerPtr GetOrderReferenceExFiller() = 0;
    virtual CsIsDocFillerPtr GetDeliveryReferenceExFiller() = 0;
    virtual CsIsDocFillerPtr GetOriginalDocReferenceExFiller() = 0;
    virtual CsIsDocFillerPtr GetItemFiller() = 0;
    virtual CsIsDocFillerPtr GetClassifiedTaxCategoryFiller() = 0;
    virtual CsIsDocFillerPtr GetBatchFiller() = 0;
    virtual CsIsDocFillerPtr GetInvoiceLineFiller() = 0;
    virtual CsIsDocFillerPtr GetLocalReverseChargeFiller() = 0;

    // The ISDOC version this factory was made for; fillers write the form of that version.
    CsISDOCVersion GetDocumentVersion() const;

protected:
    // A factory for version 5.1.0.
    CsIsDocFillFactoryBase();
    explicit CsIsDocFillFactoryBase(const CsISDOCVersion& version);

    CString m_strLastDocumentFilePath;
    CString m_strSelectionNamespaceAlias;

private:
    void SetDocumentVersion(const CsISDOCVersion& version);

    CsISDOCVersion m_DocumentVersion;
};

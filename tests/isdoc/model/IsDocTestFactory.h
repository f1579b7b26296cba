// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "isdoc/model/CsIsDocHandles.h"

#include <set>
#include <string>
#include <vector>

// A filler factory and fillers for the model's tests. They touch no XML: a filler "finds" its element when
// the log says the document has one, records every call the model makes, and its rules fail exactly the
// objects a test marks as failing.
struct TestFillLog
{
    // Whether SelectCurrentNode finds an element in the (imaginary) source document.
    bool bElementPresent = true;
    // Result of every read and write.
    int iFillResult = 1;
    int iSaveResult = 1;
    int iFillersCreated = 0;
    int iSelects = 0;
    int iCreates = 0;
    int iFills = 0;
    int iSaves = 0;
    // Name of the factory getter used last ("Party", "Supplier" ...).
    std::string strLastGetter;
    // Paths handed to the rules, in call order.
    std::vector<std::string> lstValidatedPaths;
    // Objects whose rules fail; each failure appends one record with the path.
    std::set<const CsIsDocBase*> setFailing;
};

class TestFiller : public CsIsDocFillerBase
{
public:
    TestFiller(CsIsDocFillFactoryBase* factory, TestFillLog* log) : CsIsDocFillerBase(factory), m_pLog(log)
    {
        ++m_pLog->iFillersCreated;
    }

    bool m_bHasNode = false;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase*,
                         CsIsDocValidationErrors* errors) override
    {
        m_pLog->lstValidatedPaths.push_back(path.GetString());
        if (m_pLog->setFailing.count(object))
        {
            AddValidationException(errors, CsIsDocBusinessValidationException(
                                               path, BusinessValidationCodes::InvalidUuid,
                                               static_cast<IsDocTypes::ClassTypes>(object->GetFragmentType())));
            return 0;
        }
        return 1;
    }

    int HasCurrentNode() override { return m_bHasNode ? 1 : 0; }
    void SelectCurrentNode() override
    {
        ++m_pLog->iSelects;
        m_bHasNode = m_pLog->bElementPresent;
    }
    void CreateCurrentNode() override
    {
        ++m_pLog->iCreates;
        m_bHasNode = true;
    }
    int FillFromCurrentNode(CsIsDocBase* object) override
    {
        ++m_pLog->iFills;
        object->SetFilled();
        return m_pLog->iFillResult;
    }
    int SaveToCurrentNode(CsIsDocBase*) override
    {
        ++m_pLog->iSaves;
        return m_pLog->iSaveResult;
    }

private:
    TestFillLog* m_pLog;
};

class TestFillFactory : public CsIsDocFillFactoryBase
{
public:
    TestFillLog m_log;
    // The fragment type this factory fills (the invoice by default).
    int m_iSupportedType = IsDocTypes::Invoice;

    int IsSupportingDocType(int fragmentType) override { return fragmentType == m_iSupportedType ? 1 : 0; }

    CsIsDocFillerPtr GetInvoiceFiller() override { return Make("Invoice"); }
    CsIsDocFillerPtr GetSupplierFiller() override { return Make("Supplier"); }
    CsIsDocFillerPtr GetDeliveryFiller() override { return Make("Delivery"); }
    CsIsDocFillerPtr GetCustomerFiller() override { return Make("Customer"); }
    CsIsDocFillerPtr GetPartyFiller() override { return Make("Party"); }
    CsIsDocFillerPtr GetAddressFiller() override { return Make("Address"); }
    CsIsDocFillerPtr GetPersonFiller() override { return Make("Person"); }
    CsIsDocFillerPtr GetRegisterFiller() override { return Make("Register"); }
    CsIsDocFillerPtr GetTaxSchemeFiller() override { return Make("TaxScheme"); }
    CsIsDocFillerPtr GetOrderReferenceFiller() override { return Make("OrderReference"); }
    CsIsDocFillerPtr GetDeliveryReferenceFiller() override { return Make("DeliveryReference"); }
    CsIsDocFillerPtr GetOriginalDocReferenceFiller() override { return Make("OriginalDocReference"); }
    CsIsDocFillerPtr GetSupplementFiller() override { return Make("Supplement"); }
    CsIsDocFillerPtr GetAmountFiller() override { return Make("Amount"); }
    CsIsDocFillerPtr GetNonTaxedDepositFiller() override { return Make("NonTaxedDeposit"); }
    CsIsDocFillerPtr GetTaxedDepositFiller() override { return Make("TaxedDeposit"); }
    CsIsDocFillerPtr GetTaxTotalFiller() override { return Make("TaxTotal"); }
    CsIsDocFillerPtr GetTaxCategoryFiller() override { return Make("TaxCategory"); }
    CsIsDocFillerPtr GetTaxSubTotalFiller() override { return Make("TaxSubTotal"); }
    CsIsDocFillerPtr GetLegalMonetaryTotalFiller() override { return Make("LegalMonetaryTotal"); }
    CsIsDocFillerPtr GetBankAccountFiller() override { return Make("BankAccount"); }
    CsIsDocFillerPtr GetPaymentFiller() override { return Make("Payment"); }
    CsIsDocFillerPtr GetCashPaymentDetailFiller() override { return Make("CashPaymentDetail"); }
    CsIsDocFillerPtr GetBankPaymentDetailFiller() override { return Make("BankPaymentDetail"); }
    CsIsDocFillerPtr GetPaymentMeansFiller() override { return Make("PaymentMeans"); }
    CsIsDocFillerPtr GetOrderReferenceExFiller() override { return Make("OrderReferenceEx"); }
    CsIsDocFillerPtr GetDeliveryReferenceExFiller() override { return Make("DeliveryReferenceEx"); }
    CsIsDocFillerPtr GetOriginalDocReferenceExFiller() override { return Make("OriginalDocReferenceEx"); }
    CsIsDocFillerPtr GetItemFiller() override { return Make("Item"); }
    CsIsDocFillerPtr GetClassifiedTaxCategoryFiller() override { return Make("ClassifiedTaxCategory"); }
    CsIsDocFillerPtr GetBatchFiller() override { return Make("Batch"); }
    CsIsDocFillerPtr GetInvoiceLineFiller() override { return Make("InvoiceLine"); }
    CsIsDocFillerPtr GetLocalReverseChargeFiller() override { return Make("LocalReverseCharge"); }

    // A filler bound to this factory, for tests that hand one to the model themselves.
    CsIsDocFillerPtr Make(const char* getter)
    {
        m_log.strLastGetter = getter;
        return CsIsDocFillerPtr(new TestFiller(this, &m_log));
    }
};

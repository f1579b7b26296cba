// SPDX-License-Identifier: MIT
#pragma once

#include "IsDocTestObjects.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"
#include "isdoc/model/IsDocTypes.h"

#include <functional>
#include <set>
#include <vector>

// Test doubles for the documents' tests: a filler factory whose fillers "read" an object by handing it to
// a fill function (which may fill its parts through their own fillers), and whose rules fail every object
// of a chosen fragment kind with one business-validation record.

namespace model_test
{
using ::ParentOf;

class TestFactory;

class TestFiller : public CsIsDocFillerBase
{
public:
    TestFiller(TestFactory* factory);

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
    int HasCurrentNode() override { return 1; }
    void SelectCurrentNode() override {}
    void CreateCurrentNode() override {}
    int FillFromCurrentNode(CsIsDocBase* object) override;
    int SaveToCurrentNode(CsIsDocBase* object) override;

private:
    TestFactory* m_pTestFactory;
};

class TestFactory : public CsIsDocFillFactoryBase
{
public:
    // Supports the invoice (fragment type 1) unless told otherwise.
    explicit TestFactory(std::set<int> supported = {IsDocTypes::Invoice}) : m_setSupported(std::move(supported)) {}

    int IsSupportingDocType(int fragmentType) override { return m_setSupported.count(fragmentType) ? 1 : 0; }

    // Called by every filler's read with the object it reads; the default marks it filled.
    std::function<void(CsIsDocBase*)> m_fnFill = [](CsIsDocBase* object) { object->SetFilled(); };
    // Called by the invoice filler's rules to run the rules of the parts; 1 when all passed.
    std::function<int(CsIsDocBase*, CsIsDocValidationErrors*)> m_fnValidateParts;
    // Objects of these kinds fail their rules.
    std::set<int> m_setFailing;
    // Fragment kinds in the order their fillers read or wrote them.
    std::vector<int> m_lstFilled;
    std::vector<int> m_lstWritten;
    std::vector<CString> m_lstValidatedPaths;

#define VELMORA_TEST_FILLER(name)                                                                                      \
    CsIsDocFillerPtr name() override                                                                                   \
    {                                                                                                                  \
        return CsIsDocFillerPtr(new TestFiller(this));                                                                 \
    }
    VELMORA_TEST_FILLER(GetInvoiceFiller)
    VELMORA_TEST_FILLER(GetSupplierFiller)
    VELMORA_TEST_FILLER(GetDeliveryFiller)
    VELMORA_TEST_FILLER(GetCustomerFiller)
    VELMORA_TEST_FILLER(GetPartyFiller)
    VELMORA_TEST_FILLER(GetAddressFiller)
    VELMORA_TEST_FILLER(GetPersonFiller)
    VELMORA_TEST_FILLER(GetRegisterFiller)
    VELMORA_TEST_FILLER(GetTaxSchemeFiller)
    VELMORA_TEST_FILLER(GetOrderReferenceFiller)
    VELMORA_TEST_FILLER(GetDeliveryReferenceFiller)
    VELMORA_TEST_FILLER(GetOriginalDocReferenceFiller)
    VELMORA_TEST_FILLER(GetSupplementFiller)
    VELMORA_TEST_FILLER(GetAmountFiller)
    VELMORA_TEST_FILLER(GetNonTaxedDepositFiller)
    VELMORA_TEST_FILLER(GetTaxedDepositFiller)
    VELMORA_TEST_FILLER(GetTaxTotalFiller)
    VELMORA_TEST_FILLER(GetTaxCategoryFiller)
    VELMORA_TEST_FILLER(GetTaxSubTotalFiller)
    VELMORA_TEST_FILLER(GetLegalMonetaryTotalFiller)
    VELMORA_TEST_FILLER(GetBankAccountFiller)
    VELMORA_TEST_FILLER(GetPaymentFiller)
    VELMORA_TEST_FILLER(GetCashPaymentDetailFiller)
    VELMORA_TEST_FILLER(GetBankPaymentDetailFiller)
    VELMORA_TEST_FILLER(GetPaymentMeansFiller)
    VELMORA_TEST_FILLER(GetOrderReferenceExFiller)
    VELMORA_TEST_FILLER(GetDeliveryReferenceExFiller)
    VELMORA_TEST_FILLER(GetOriginalDocReferenceExFiller)
    VELMORA_TEST_FILLER(GetItemFiller)
    VELMORA_TEST_FILLER(GetClassifiedTaxCategoryFiller)
    VELMORA_TEST_FILLER(GetBatchFiller)
    VELMORA_TEST_FILLER(GetInvoiceLineFiller)
    VELMORA_TEST_FILLER(GetLocalReverseChargeFiller)
#undef VELMORA_TEST_FILLER

private:
    std::set<int> m_setSupported;
};

inline TestFiller::TestFiller(TestFactory* factory) : CsIsDocFillerBase(factory), m_pTestFactory(factory) {}

inline int TestFiller::FillFromCurrentNode(CsIsDocBase* object)
{
    m_pTestFactory->m_lstFilled.push_back(object->GetFragmentType());
    m_pTestFactory->m_fnFill(object);
    return 1;
}

inline int TestFiller::SaveToCurrentNode(CsIsDocBase* object)
{
    m_pTestFactory->m_lstWritten.push_back(object->GetFragmentType());
    return 1;
}

inline int TestFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase*,
                                        CsIsDocValidationErrors* errors)
{
    m_pTestFactory->m_lstValidatedPaths.push_back(path);
    int result = 1;
    if (m_pTestFactory->m_setFailing.count(object->GetFragmentType()))
    {
        AddValidationException(
            errors, CsIsDocBusinessValidationException(path, BusinessValidationCodes::ValidationException(0),
                                                       static_cast<IsDocTypes::ClassTypes>(object->GetFragmentType())));
        result = 0;
    }
    if (object->GetFragmentType() == IsDocTypes::Invoice && m_pTestFactory->m_fnValidateParts)
    {
        if (!m_pTestFactory->m_fnValidateParts(object, errors))
        {
            result = 0;
        }
    }
    return result;
}
} // namespace model_test

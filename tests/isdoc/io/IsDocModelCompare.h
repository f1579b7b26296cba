// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsBankAccounts.h"
#include "isdoc/model/CsBatches.h"
#include "isdoc/model/CsDeliveryReferences.h"
#include "isdoc/model/CsIDAddress.h"
#include "isdoc/model/CsIDBankAccount.h"
#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "isdoc/model/CsIDBatch.h"
#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDCustomer.h"
#include "isdoc/model/CsIDDeliveryReference.h"
#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDItem.h"
#include "isdoc/model/CsIDLegalMonetaryTotal.h"
#include "isdoc/model/CsIDLocalReverseCharge.h"
#include "isdoc/model/CsIDNonTaxedDeposit.h"
#include "isdoc/model/CsIDOrderReference.h"
#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "isdoc/model/CsIDOriginalDocRef.h"
#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIDPayment.h"
#include "isdoc/model/CsIDPaymentMeans.h"
#include "isdoc/model/CsIDPerson.h"
#include "isdoc/model/CsIDRegister.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIDSupplier.h"
#include "isdoc/model/CsIDTaxCategory.h"
#include "isdoc/model/CsIDTaxScheme.h"
#include "isdoc/model/CsIDTaxSubTotal.h"
#include "isdoc/model/CsIDTaxTotal.h"
#include "isdoc/model/CsIDTaxedDeposit.h"
#include "isdoc/model/CsInvoiceLines.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsNonTaxedDeposits.h"
#include "isdoc/model/CsOrderReferences.h"
#include "isdoc/model/CsOriginalDocReferences.h"
#include "isdoc/model/CsPayments.h"
#include "isdoc/model/CsSupplements.h"
#include "isdoc/model/CsTaxSubTotals.h"
#include "isdoc/model/CsTaxedDeposits.h"

#include <string>
#include <vector>

// Compares two invoice models value by value (not their XML text): every field the fillers read, every
// part's filled flag and every list in order. Decimals compare by value and status, dates by value.
// The differences come back as "path: left | right" lines, so a failing round trip names what changed.
namespace model_compare
{
// Walks two invoice object trees in step and records where they disagree. Invoice is the entry
// point: it reads the header fields, then hands each nested part to Party, Line, Amount and the
// other part methods, which come down to the leaf comparisons Text, Int, Number and Date. A leaf
// that finds a mismatch passes its path and both values to Add, which appends to the one shared
// list. Filled decides whether a part's own fields are worth comparing, and List pairs the items
// of two lists by position. Nothing stops at the first mismatch, so one run gathers them all.
class Comparer
{
public:
    // Lines stand in the order of the walk, with the first invoice's value on the left. Nothing
    // here empties the list, so a second Invoice call on the same object would add to the lines of
    // the first.
    std::vector<std::string> m_lstDifferences;

    // The match is exact, including case and spaces. An empty string shows as nothing on its side,
    // so a note "abc" lost on the right reads "Invoice/Note: abc | ".
    void Text(const std::string& path, const CString& a, const CString& b)
    {
        if (a != b)
        {
            Add(path, a.GetString(), b.GetString());
        }
    }
    // Flags and list counts come through here as well as numbers. A bool is converted to long on
    // the way in, so a flag that was lost prints as "1 | 0".
    void Int(const std::string& path, long a, long b)
    {
        if (a != b)
        {
            Add(path, std::to_string(a), std::to_string(b));
        }
    }
    void Number(const std::string& path, const Decimal& a, const Decimal& b)
    {
        // Equality is decided on the text that Form returns, not on the Decimal objects, so the
        // status takes part: two null values match, while null against zero differs because
        // "<null>" is not how a valid number is written. What is compared is also exactly what is
        // reported.
        const std::string left = Form(a);
        const std::string right = Form(b);
        if (left != right)
        {
            Add(path, left, right);
        }
    }
    void Date(const std::string& path, const COleDateTime& a, const COleDateTime& b)
    {
        const bool aValid = a.GetStatus() == COleDateTime::valid;
        const bool bValid = b.GetStatus() == COleDateTime::valid;
        // Two dates that are both not valid count as equal, whatever m_dt holds, and the m_dt
        // values are looked at only when both are valid. There is no tolerance: 45292.5 against
        // 45292.25 is a difference of six hours and is recorded.
        if (aValid != bValid || (aValid && a.m_dt != b.m_dt))
        {
            // The report shows the raw day number, as in "45292.500000 | 45292.250000".
            // std::to_string keeps six decimals of a day, less than a tenth of a second, so a
            // smaller gap prints the same text on both sides. The sides can also look alike when
            // only the validity differs.
            Add(path, std::to_string(a.m_dt), std::to_string(b.m_dt));
        }
    }
    // Filled flags first: an unfilled part is not written, so its values do not travel.
    bool Filled(const std::string& path, CsIsDocBase* a, CsIsDocBase* b)
    {
        // A mismatch is recorded here, once, under the part's own path with "@filled" added. Both
        // pointers are dereferenced without a test, so a part that may be absent has to be checked
        // by the caller first, as Invoice does for payment details.
        Int(path + "@filled", a->IsFilled(), b->IsFilled());
        // True only when both sides are filled. With flags 1 and 0 the caller gets false and skips
        // the fields, so the report holds the single "@filled: 1 | 0" line instead of one line for
        // each field of the part. With 0 and 0 nothing is recorded at all.
        return a->IsFilled() && b->IsFilled();
    }

    // An amount has a local value and may have a foreign one. The foreign half is reported under
    // the same path with "Curr" appended, so "Invoice/LegalMonetaryTotal/PayableAmountCurr" is the
    // foreign side of "Invoice/LegalMonetaryTotal/PayableAmount".
    void Amount(const std::string& path, CsAmountPtr a, CsAmountPtr b)
    {
        if (!Filled(path, a.Ptr(), b.Ptr()))
        {
            return;
        }
        Number(path, a->GetLocalAmount(), b->GetLocalAmount());
        Int(path + "Curr@present", a->IsForeignCurrency(), b->IsForeignCurrency());
        // Only the left flag is tested. If the left alone has a foreign value, both the "@present"
        // line and, when the values differ, a "Curr" line appear. If the right alone has one, the
        // "@present: 0 | 1" line is what reports it.
        if (a->IsForeignCurrency())
        {
            Number(path + "Curr", a->GetForeignAmount(), b->GetForeignAmount());
        }
    }

    // Serves the supplier, customer and delivery roles alike; the path passed in is what tells
    // them apart in the report. The contact, address and register each have a filled flag of their
    // own, tested after the party's, so an empty address on both sides costs no lines while the
    // rest of the party is still compared.
    void Party(const std::string& path, CsPartyPtr a, CsPartyPtr b)
    {
        if (!Filled(path, a.Ptr(), b.Ptr()))
        {
            return;
        }
        Text(path + "/Name", a->GetName(), b->GetName());
        Text(path + "/UserID", a->GetUserId(), b->GetUserId());
        Text(path + "/CatalogFirmIdentification", a->GetCatalogFirmIdentification(), b->GetCatalogFirmIdentification());
        Text(path + "/ID", a->GetId(), b->GetId());
        if (Filled(path + "/Contact", a->GetPerson().Ptr(), b->GetPerson().Ptr()))
        {
            Text(path + "/Contact/Name", a->GetPerson()->GetName(), b->GetPerson()->GetName());
            Text(path + "/Contact/Email", a->GetPerson()->GetEmail(), b->GetPerson()->GetEmail());
            Text(path + "/Contact/Phone", a->GetPerson()->GetPhone(), b->GetPerson()->GetPhone());
        }
        CsAddressPtr aa = a->GetAddress();
        CsAddressPtr ba = b->GetAddress();
        if (Filled(path + "/PostalAddress", aa.Ptr(), ba.Ptr()))
        {
            Text(path + "/PostalAddress/StreetName", aa->GetStreetName(), ba->GetStreetName());
            Text(path + "/PostalAddress/BuildingNumber", aa->GetBuildingNo(), ba->GetBuildingNo());
            Text(path + "/PostalAddress/CityName", aa->GetCityName(), ba->GetCityName());
            Text(path + "/PostalAddress/PostalZone", aa->GetPostalZone(), ba->GetPostalZone());
            Text(path + "/PostalAddress/Country/IdentificationCode", aa->GetCountryIdCode(), ba->GetCountryIdCode());
            Text(path + "/PostalAddress/Country/Name", aa->GetCountryName(), ba->GetCountryName());
        }
        CsRegisterPtr ar = a->GetRegister();
        CsRegisterPtr br = b->GetRegister();
        if (Filled(path + "/RegisterIdentification", ar.Ptr(), br.Ptr()))
        {
            Text(path + "/RegisterIdentification/RegisterKeepingAuthority", ar->GetRegisterKeeper(),
                 br->GetRegisterKeeper());
            Text(path + "/RegisterIdentification/RegisterFileRef", ar->GetRegisterFileRef(), br->GetRegisterFileRef());
            Date(path + "/RegisterIdentification/RegisterDate", ar->GetRegistrationDate(), br->GetRegistrationDate());
            Text(path + "/RegisterIdentification/Preformatted", ar->GetPreformatted(), br->GetPreformatted());
        }
        // The two schemes sit in separate members of the party, so the bracketed labels keep their
        // paths distinct. With one shared path a reader could not tell which of them had changed.
        TaxScheme(path + "/PartyTaxScheme[VAT]", a->GetTaxScheme(), b->GetTaxScheme());
        TaxScheme(path + "/PartyTaxScheme[other]", a->GetTaxSchemeSk(), b->GetTaxSchemeSk());
    }

    void TaxScheme(const std::string& path, CsTaxSchemePtr a, CsTaxSchemePtr b)
    {
        if (Filled(path, a.Ptr(), b.Ptr()))
        {
            Text(path + "/CompanyID", a->GetCompanyId(), b->GetCompanyId());
            Text(path + "/TaxScheme", a->GetTaxScheme(), b->GetTaxScheme());
        }
    }

    // Used for invoice lines and for taxed deposits, so a field added here is checked in both
    // places. The reverse charge part is compared only if the category around it is filled on both
    // sides, and then by its own flag.
    void ClassifiedTaxCategory(const std::string& path, CsClassifiedTaxCategoryPtr a, CsClassifiedTaxCategoryPtr b)
    {
        if (!Filled(path, a.Ptr(), b.Ptr()))
        {
            return;
        }
        Number(path + "/Percent", a->GetPercent(), b->GetPercent());
        Int(path + "/VATCalculationMethod", a->GetVATCalculationMethod(), b->GetVATCalculationMethod());
        Int(path + "/VATApplicable", a->IsVATApplicable(), b->IsVATApplicable());
        CsLocalReverseChargePtr ae = a->GetLocalReverseCharge();
        CsLocalReverseChargePtr be = b->GetLocalReverseCharge();
        if (Filled(path + "/LocalReverseCharge", ae.Ptr(), be.Ptr()))
        {
            Text(path + "/LocalReverseCharge/LocalReverseChargeCode", ae->GetCode(), be->GetCode());
            Number(path + "/LocalReverseCharge/LocalReverseChargeQuantity", ae->GetQuantity(), be->GetQuantity());
            Text(path + "/LocalReverseCharge/@unitCode", ae->GetUnitCode(), be->GetUnitCode());
        }
    }

    // Compares one pair of invoice lines, called by Invoice through List with a path such as
    // "Invoice/InvoiceLines[0]". Plain decimals go to Number, while the two extension amounts go
    // to Amount because they carry a filled flag and a possible foreign value.
    void Line(const std::string& path, CsInvoiceLinePtr a, CsInvoiceLinePtr b)
    {
        if (!Filled(path, a.Ptr(), b.Ptr()))
        {
            return;
        }
        Text(path + "/ID", a->GetId(), b->GetId());
        Text(path + "/Note", a->GetNote(), b->GetNote());
        Text(path + "/VATNote", a->GetVATNote(), b->GetVATNote());
        Number(path + "/InvoicedQuantity", a->GetInvoicedQuantity(), b->GetInvoicedQuantity());
        Text(path + "/InvoicedQuantity/@unitCode", a->GetUnitCode(), b->GetUnitCode());
        Number(path + "/LineExtensionTaxAmount", a->GetLineTaxAmount(), b->GetLineTaxAmount());
        Number(path + "/UnitPrice", a->GetUnitPrice(), b->GetUnitPrice());
        Number(path + "/UnitPriceTaxInclusive", a->GetUnitPriceTaxIncl(), b->GetUnitPriceTaxIncl());
        Amount(path + "/LineExtensionAmount", a->GetLineExtensionAmount(), b->GetLineExtensionAmount());
        Amount(path + "/LineExtensionAmountTaxInclusive", a->GetLineExtensionTaxIncl(), b->GetLineExtensionTaxIncl());
        ClassifiedTaxCategory(path + "/ClassifiedTaxCategory", a->GetClassifiedTaxCategory(),
                              b->GetClassifiedTaxCategory());
        // Each of the references below is gated by its own flag, so one that is filled on a single
        // side yields its "@filled" line and the comparison goes on with the next part of the
        // line.
        CsOrderReferenceExPtr ao = a->GetOrderReference();
        CsOrderReferenceExPtr bo = b->GetOrderReference();
        if (Filled(path + "/OrderReference", ao.Ptr(), bo.Ptr()))
        {
            Int(path + "/OrderReference/@ref", ao->GetRef(), bo->GetRef());
            Text(path + "/OrderReference/LineID", ao->GetLineId(), bo->GetLineId());
        }
        CsDeliveryReferenceExPtr ad = a->GetDeliveryReference();
        CsDeliveryReferenceExPtr bd = b->GetDeliveryReference();
        if (Filled(path + "/DeliveryNoteReference", ad.Ptr(), bd.Ptr()))
        {
            Int(path + "/DeliveryNoteReference/@ref", ad->GetUniqueId(), bd->GetUniqueId());
            Text(path + "/DeliveryNoteReference/LineID", ad->GetLineId(), bd->GetLineId());
        }
        CsOriginalDocRefExPtr ar = a->GetOriginalDocRef();
        CsOriginalDocRefExPtr br = b->GetOriginalDocRef();
        if (Filled(path + "/OriginalDocumentReference", ar.Ptr(), br.Ptr()))
        {
            Text(path + "/OriginalDocumentReference/ID", ar->GetId(), br->GetId());
            Text(path + "/OriginalDocumentReference/LineID", ar->GetLineId(), br->GetLineId());
        }
        CsItemPtr ai = a->GetItem();
        CsItemPtr bi = b->GetItem();
        if (Filled(path + "/Item", ai.Ptr(), bi.Ptr()))
        {
            Text(path + "/Item/Description", ai->GetDescription(), bi->GetDescription());
            Text(path + "/Item/CatalogueItemIdentification", ai->GetCatalogueItemId(), bi->GetCatalogueItemId());
            Text(path + "/Item/SellersItemIdentification", ai->GetSellersItemId(), bi->GetSellersItemId());
            Text(path + "/Item/SecondarySellersItemIdentification", ai->GetSecondarySellersItemId(),
                 bi->GetSecondarySellersItemId());
            Text(path + "/Item/TertiarySellersItemIdentification", ai->GetTertiarySellersItemId(),
                 bi->GetTertiarySellersItemId());
            Text(path + "/Item/BuyersItemIdentification", ai->GetBuyersItemId(), bi->GetBuyersItemId());
            CsBatchesPtr ab = ai->GetBatches();
            CsBatchesPtr bb = bi->GetBatches();
            // The count is compared first because the loop below stops at the shorter list. With 3
            // batches against 2, this gives "StoreBatches@count: 3 | 2", batches 0 and 1 are
            // compared, and the third shows up only through the count.
            Int(path + "/Item/StoreBatches@count", ab->GetCount(), bb->GetCount());
            for (int i = 0; i < ab->GetCount() && i < bb->GetCount(); ++i)
            {
                // Indexes in paths start at 0, the same as in List, so "StoreBatch[1]" is the
                // second batch.
                const std::string p = path + "/Item/StoreBatches/StoreBatch[" + std::to_string(i) + "]";
                CsBatchPtr x = ab->GetAt(i);
                CsBatchPtr y = bb->GetAt(i);
                if (Filled(p, x.Ptr(), y.Ptr()))
                {
                    Text(p + "/Name", x->GetName(), y->GetName());
                    Text(p + "/Note", x->GetNote(), y->GetNote());
                    Date(p + "/ExpirationDate", x->GetExpirationDate(), y->GetExpirationDate());
                    Text(p + "/Specification", x->GetSpecification(), y->GetSpecification());
                    Number(p + "/Quantity", x->GetQuantity(), y->GetQuantity());
                    Text(p + "/BatchOrSerialNumber", x->GetBatchNo(), y->GetBatchNo());
                }
            }
        }
    }

    // Both pointers must be non-null, since they are read from the first comparison on. The parts
    // are visited in a fixed order, which makes the report's line order repeatable from run to
    // run.
    void Invoice(CsIsDocInvoiceBase* a, CsIsDocInvoiceBase* b)
    {
        const std::string p = "Invoice";
        Int(p + "/DocumentType", a->GetInvoiceDocumentType(), b->GetInvoiceDocumentType());
        // The result is ignored on purpose of the walk: unlike in the part methods, a flag that is
        // off or differs adds its line but does not end the comparison, and the header fields and
        // parts below are still checked.
        Filled(p, a, b);
        Text(p + "/TargetConsolidator", a->GetTargetConsolidator(), b->GetTargetConsolidator());
        Text(p + "/ClientOnTargetConsolidator", a->GetClientOnTargetConsolidator(), b->GetClientOnTargetConsolidator());
        Text(p + "/ID", a->GetId(), b->GetId());
        Text(p + "/UUID", a->GetGuid(), b->GetGuid());
        Text(p + "/IssuingSystem", a->GetIssuingSystem(), b->GetIssuingSystem());
        Date(p + "/IssueDate", a->GetIssueDate(), b->GetIssueDate());
        Date(p + "/TaxPointDate", a->GetTaxPointDate(), b->GetTaxPointDate());
        Int(p + "/VATApplicable", a->IsVATApplicable(), b->IsVATApplicable());
        Text(p + "/ElectronicPossibilityAgreementReference", a->GetElectronicPossibilityAgreementReference(),
             b->GetElectronicPossibilityAgreementReference());
        Text(p + "/Note", a->GetNote(), b->GetNote());
        Text(p + "/LocalCurrencyCode", a->GetLocalCurrencyCode(), b->GetLocalCurrencyCode());
        Text(p + "/ForeignCurrencyCode", a->GetForeignCurrencyCode(), b->GetForeignCurrencyCode());
        Number(p + "/CurrRate", a->GetCurrRate(), b->GetCurrRate());
        Number(p + "/RefCurrRate", a->GetRefCurrRate(), b->GetRefCurrRate());

        CsSupplierPtr as = a->GetSupplier();
        CsSupplierPtr bs = b->GetSupplier();
        // The supplier and customer objects only lead to two parties each, and each party goes
        // through Party with its own path and its own filled test.
        Party(p + "/AccountingSupplierParty", as->GetAccountingParty(), bs->GetAccountingParty());
        Party(p + "/SellerSupplierParty", as->GetInvoicingParty(), bs->GetInvoicingParty());
        CsCustomerPtr ac = a->GetCustomer();
        CsCustomerPtr bc = b->GetCustomer();
        Party(p + "/AccountingCustomerParty", ac->GetAccountingParty(), bc->GetAccountingParty());
        Party(p + "/BuyerCustomerParty", ac->GetInvoicingParty(), bc->GetInvoicingParty());
        Party(p + "/Delivery", a->GetDelivery(), b->GetDelivery());

        // The lambdas given to List capture by reference, which also gives them this for Text, Int
        // and the rest. That holds because List calls them before it returns and does not keep
        // them.
        List(p + "/OrderReferences", a->GetOrderReferences(), b->GetOrderReferences(),
             [&](const std::string& q, CsOrderRefPtr x, CsOrderRefPtr y)
             {
                 Int(q + "/@id", x->GetId(), y->GetId());
                 Text(q + "/SalesOrderID", x->GetSalesOrderId(), y->GetSalesOrderId());
                 Text(q + "/ExternalOrderID", x->GetExternalOrderId(), y->GetExternalOrderId());
                 Date(q + "/IssueDate", x->GetIssueDate(), y->GetIssueDate());
             });
        List(p + "/DeliveryNoteReferences", a->GetDeliveryReferences(), b->GetDeliveryReferences(),
             [&](const std::string& q, CsDeliveryRefPtr x, CsDeliveryRefPtr y)
             {
                 Int(q + "/@id", x->GetUniqueId(), y->GetUniqueId());
                 Text(q + "/ID", x->GetId(), y->GetId());
                 Date(q + "/IssueDate", x->GetIssueDate(), y->GetIssueDate());
             });
        List(p + "/OriginalDocumentReferences", a->GetOriginalDocReferences(), b->GetOriginalDocReferences(),
             [&](const std::string& q, CsOriginalDocRefPtr x, CsOriginalDocRefPtr y)
             {
                 Text(q + "/ID", x->GetId(), y->GetId());
                 Text(q + "/UUID", x->GetGuid(), y->GetGuid());
                 Date(q + "/IssueDate", x->GetIssueDate(), y->GetIssueDate());
             });
        List(p + "/SupplementsList", a->GetSupplementList(), b->GetSupplementList(),
             [&](const std::string& q, CsSupplementPtr x, CsSupplementPtr y)
             {
                 Text(q + "/Filename", x->GetFileName(), y->GetFileName());
                 Text(q + "/DigestMethod", x->GetDigestMethod(), y->GetDigestMethod());
                 Text(q + "/DigestValue", x->GetDigestValue(), y->GetDigestValue());
                 Int(q + "/@preview", x->IsPreview(), y->IsPreview());
             });
        List(p + "/InvoiceLines", a->GetInvoiceLines(), b->GetInvoiceLines(),
             [&](const std::string& q, CsInvoiceLinePtr x, CsInvoiceLinePtr y) { Line(q, x, y); });
        // These items are compared field by field without a Filled test of the item itself; the
        // flag that is checked is the one inside Amount.
        List(p + "/NonTaxedDeposits", a->GetNonTaxedDeposits(), b->GetNonTaxedDeposits(),
             [&](const std::string& q, CsNonTaxedDepositPtr x, CsNonTaxedDepositPtr y)
             {
                 Text(q + "/ID", x->GetId(), y->GetId());
                 Text(q + "/VariableSymbol", x->GetVariableSymbol(), y->GetVariableSymbol());
                 Amount(q + "/DepositAmount", x->GetAmount(), y->GetAmount());
             });
        List(p + "/TaxedDeposits", a->GetTaxedDeposits(), b->GetTaxedDeposits(),
             [&](const std::string& q, CsTaxedDepositPtr x, CsTaxedDepositPtr y)
             {
                 Text(q + "/ID", x->GetId(), y->GetId());
                 Text(q + "/VariableSymbol", x->GetVariableSymbol(), y->GetVariableSymbol());
                 Amount(q + "/TaxableDepositAmount", x->GetAmount(), y->GetAmount());
                 Amount(q + "/TaxInclusiveDepositAmount", x->GetTaxInclusiveAmount(), y->GetTaxInclusiveAmount());
                 ClassifiedTaxCategory(q + "/ClassifiedTaxCategory", x->GetClassifiedTaxCategory(),
                                       y->GetClassifiedTaxCategory());
             });

        CsTaxTotalPtr at = a->GetTaxTotal();
        CsTaxTotalPtr bt = b->GetTaxTotal();
        if (Filled(p + "/TaxTotal", at.Ptr(), bt.Ptr()))
        {
            Amount(p + "/TaxTotal/TaxAmount", at->GetTaxTotalAmount(), bt->GetTaxTotalAmount());
            // The subtotals reuse the path of the total around them, so
            // "Invoice/TaxTotal[0]/TaxAmount" belongs to the first subtotal and
            // "Invoice/TaxTotal/TaxAmount", without an index, to the whole. They are reached only
            // when both totals are filled.
            List(p + "/TaxTotal", at->GetSubTotals(), bt->GetSubTotals(),
                 [&](const std::string& q, CsTaxSubTotalPtr x, CsTaxSubTotalPtr y)
                 {
                     Amount(q + "/TaxableAmount", x->GetTaxableAmount(), y->GetTaxableAmount());
                     Amount(q + "/TaxInclusiveAmount", x->GetTaxInclusiveAmount(), y->GetTaxInclusiveAmount());
                     Amount(q + "/TaxAmount", x->GetTaxAmount(), y->GetTaxAmount());
                     Amount(q + "/AlreadyClaimedTaxableAmount", x->GetClaimedTaxableAmount(),
                            y->GetClaimedTaxableAmount());
                     Amount(q + "/AlreadyClaimedTaxAmount", x->GetClaimedTaxAmount(), y->GetClaimedTaxAmount());
                     Amount(q + "/AlreadyClaimedTaxInclusiveAmount", x->GetClaimedTaxInclAmount(),
                            y->GetClaimedTaxInclAmount());
                     Amount(q + "/DifferenceTaxableAmount", x->GetDiffTaxableAmount(), y->GetDiffTaxableAmount());
                     Amount(q + "/DifferenceTaxAmount", x->GetDiffTaxAmount(), y->GetDiffTaxAmount());
                     Amount(q + "/DifferenceTaxInclusiveAmount", x->GetDiffTaxInclAmount(), y->GetDiffTaxInclAmount());
                     CsTaxCategoryPtr xc = x->GetTaxCategory();
                     CsTaxCategoryPtr yc = y->GetTaxCategory();
                     // A category that is not filled on both sides skips just these four fields;
                     // the amounts of the subtotal have already been compared above.
                     if (Filled(q + "/TaxCategory", xc.Ptr(), yc.Ptr()))
                     {
                         Number(q + "/TaxCategory/Percent", xc->GetPercent(), yc->GetPercent());
                         Text(q + "/TaxCategory/TaxScheme", xc->GetTaxScheme(), yc->GetTaxScheme());
                         Int(q + "/TaxCategory/VATApplicable", xc->IsVATApplicable(), yc->IsVATApplicable());
                         Int(q + "/TaxCategory/LocalReverseChargeFlag", xc->IsLocalReverseChargeFlag(),
                             yc->IsLocalReverseChargeFlag());
                     }
                 });
        }
        CsLegalMonetaryTotalPtr al = a->GetLegalMonetaryTotal();
        CsLegalMonetaryTotalPtr bl = b->GetLegalMonetaryTotal();
        const std::string l = p + "/LegalMonetaryTotal";
        // If either total is unfilled, none of the amounts below is compared and the flag line is
        // the only trace. When both are filled, each amount still tests its own flag.
        if (Filled(l, al.Ptr(), bl.Ptr()))
        {
            Amount(l + "/TaxExclusiveAmount", al->GetTaxExclusiveAmount(), bl->GetTaxExclusiveAmount());
            Amount(l + "/TaxInclusiveAmount", al->GetTaxInclusiveAmount(), bl->GetTaxInclusiveAmount());
            Amount(l + "/AlreadyClaimedTaxExclusiveAmount", al->GetClaimedTaxExclusiveAmount(),
                   bl->GetClaimedTaxExclusiveAmount());
            Amount(l + "/AlreadyClaimedTaxInclusiveAmount", al->GetClaimedTaxInclusiveAmount(),
                   bl->GetClaimedTaxInclusiveAmount());
            Amount(l + "/DifferenceTaxExclusiveAmount", al->GetDiffTaxExclusiveAmount(),
                   bl->GetDiffTaxExclusiveAmount());
            Amount(l + "/DifferenceTaxInclusiveAmount", al->GetDiffTaxInxlusiveAmount(),
                   bl->GetDiffTaxInxlusiveAmount());
            Amount(l + "/PayableRoundingAmount", al->GetPayableRoundingAmount(), bl->GetPayableRoundingAmount());
            Amount(l + "/PaidDepositsAmount", al->GetPaidDepositsAmount(), bl->GetPaidDepositsAmount());
            Amount(l + "/PayableAmount", al->GetPayableAmount(), bl->GetPayableAmount());
        }
        CsPaymentMeansPtr am = a->GetPaymentMeans();
        CsPaymentMeansPtr bm = b->GetPaymentMeans();
        List(p + "/PaymentMeans", am->GetPayments(), bm->GetPayments(),
             [&](const std::string& q, CsPaymentPtr x, CsPaymentPtr y)
             {
                 Number(q + "/PaidAmount", x->GetAmount(), y->GetAmount());
                 Int(q + "/PaymentMeansCode", x->GetPaymentMeansCode(), y->GetPaymentMeansCode());
                 CsPaymentDetailPtr xd = x->GetPaymentDetail();
                 CsPaymentDetailPtr yd = y->GetPaymentDetail();
                 // Presence is compared before anything is read through the pointers, because a
                 // payment may have no details. Two missing details are equal; one missing gives
                 // "Invoice/PaymentMeans[0]/Details@present: 1 | 0" for the first payment.
                 Int(q + "/Details@present", xd.Ptr() != nullptr, yd.Ptr() != nullptr);
                 if (!xd.Ptr() || !yd.Ptr())
                 {
                     // Leaves the lambda for this payment only; List goes on with the next one.
                     return;
                 }
                 Int(q + "/Details@type", xd->GetPaymentType(), yd->GetPaymentType());
                 Date(q + "/Details/Date", xd->GetDate(), yd->GetDate());
                 auto* xb = dynamic_cast<CsIDBankPaymentDetail*>(xd.Ptr());
                 auto* yb = dynamic_cast<CsIDBankPaymentDetail*>(yd.Ptr());
                 // The fields of a kind of detail can be compared only when both sides are of that
                 // kind. For a bank detail against a cash detail neither this branch nor the cash
                 // one runs, so the type and date comparisons above are what can report the
                 // change.
                 if (xb && yb)
                 {
                     Text(q + "/Details/VariableSymbol", xb->GetVariableSymbol(), yb->GetVariableSymbol());
                     Text(q + "/Details/ConstantSymbol", xb->GetConstantSymbol(), yb->GetConstantSymbol());
                     Text(q + "/Details/SpecificSymbol", xb->GetSpecificSymbol(), yb->GetSpecificSymbol());
                     BankAccount(q + "/Details", xb->GetBankAccount(), yb->GetBankAccount());
                 }
                 auto* xc = dynamic_cast<CsIDCashPaymentDetail*>(xd.Ptr());
                 auto* yc = dynamic_cast<CsIDCashPaymentDetail*>(yd.Ptr());
                 if (xc && yc)
                 {
                     Text(q + "/Details/DocumentID", xc->GetDocumentId(), yc->GetDocumentId());
                 }
             });
        List(p + "/PaymentMeans/AlternateBankAccounts", am->GetAlternateBankAccounts(), bm->GetAlternateBankAccounts(),
             [&](const std::string& q, CsBankAccountPtr x, CsBankAccountPtr y) { BankAccount(q, x, y); });
    }

    // Called for the account of a bank payment and for each alternate account. It has no Filled
    // test, so the fields are compared whatever the accounts' flags say, and both pointers have to
    // be usable.
    void BankAccount(const std::string& path, CsBankAccountPtr a, CsBankAccountPtr b)
    {
        Text(path + "/ID", a->GetId(), b->GetId());
        Text(path + "/BankCode", a->GetBankCode(), b->GetBankCode());
        Text(path + "/Name", a->GetName(), b->GetName());
        Text(path + "/IBAN", a->GetIBAN(), b->GetIBAN());
        Text(path + "/BIC", a->GetBIC(), b->GetBIC());
    }

private:
    // Works for any list pointer with GetCount and GetAt; each receives the indexed path and the
    // two items at that position.
    template <class ListPtr, class Each> void List(const std::string& path, ListPtr a, ListPtr b, Each each)
    {
        Int(path + "@count", a->GetCount(), b->GetCount());
        // Items are paired by index, not matched by ID, so order counts. For A, B against B the
        // report gets "@count: 2 | 1" and then A is compared with B, which lists their differing
        // fields although B exists on both sides.
        for (int i = 0; i < a->GetCount() && i < b->GetCount(); ++i)
        {
            each(path + "[" + std::to_string(i) + "]", a->GetAt(i), b->GetAt(i));
        }
    }

    static std::string Form(const Decimal& value)
    {
        // Values without a valid status get a fixed marker instead of their digits, so leftover
        // digits cannot cause or hide a difference. Every status other than valid and null shares
        // "<invalid>", so two such values are equal here.
        if (value.GetStatus() != Decimal::valid)
        {
            return value.GetStatus() == Decimal::null ? "<null>" : "<invalid>";
        }
        // Both sides are rendered with the same argument, which keeps their texts comparable.
        // Returning a std::string copies the characters before the ToString result is gone.
        return value.ToString(1033).GetString();
    }

    void Add(const std::string& path, const std::string& a, const std::string& b)
    {
        m_lstDifferences.push_back(path + ": " + a + " | " + b);
    }
};

// Every difference between the two invoices, one per line; empty when they are equal.
inline std::string Differences(CsIsDocInvoiceBase* a, CsIsDocInvoiceBase* b)
{
    // A new Comparer for each call keeps the lines of an earlier comparison out of this result.
    Comparer comparer;
    comparer.Invoice(a, b);
    std::string text;
    for (const std::string& line : comparer.m_lstDifferences)
    {
        // Every line ends with a newline, the last one too, so a test can check for an empty
        // string and print the text as it is when the check fails.
        text += line + "\n";
    }
    return text;
}
} // namespace model_compare

// SPDX-License-Identifier: MIT
#pragma once

#include "IsDocModelCompare.h"
#include "isdoc/model/CsIsDocAdvanceInvoice.h"
#include "isdoc/model/CsIsDocCreditNote.h"
#include "isdoc/model/CsIsDocCreditNoteTaxtableAdvanceNote.h"
#include "isdoc/model/CsIsDocDebitNote.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsIsDocTaxableAdvancePaymentNote.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "xml/CsXmlDoc.h"

#include <string>

// Builds an invoice model in code, as a program that writes invoices would: every value set through the
// model's setters and every part marked filled afterwards (a setter clears the mark). The result is valid
// for the schema of every version: both parties, lines at 21 %, the tax recapitulation and the totals.
namespace generated_invoice
{
inline Decimal Number(const char* text)
{
    Decimal value;
    value.Parse(text);
    return value;
}

inline Decimal Times(int count, const char* each)
{
    Decimal value;
    value.Parse((std::to_string(count) + each).c_str());
    return value;
}

inline void SetAmount(CsAmountPtr amount, const Decimal& local)
{
    amount->SetLocalAmount(local);
    amount->SetFilled();
}

inline void FillParty(CsPartyPtr party, const char* name, const char* id)
{
    party->SetName(name);
    party->SetId(id);
    CsAddressPtr address = party->GetAddress();
    address->SetStreetName("Náměstí Míru");
    address->SetBuildingNo("12");
    address->SetCityName("Brno");
    address->SetPostalZone("60200");
    address->SetCountryIdCode("CZ");
    address->SetCountryName("Česká republika");
    address->SetFilled();
    CsTaxSchemePtr vat = party->GetTaxScheme();
    vat->SetCompanyId(CString("CZ") + id);
    vat->SetTaxScheme("VAT");
    vat->SetFilled();
    party->SetFilled();
}

// A new document of the type (1 to 6).
inline CsIsDocInvoicePtr NewDocument(int documentType)
{
    switch (documentType)
    {
    case 2:
        return CsIsDocInvoicePtr(new CsIsDocCreditNote);
    case 3:
        return CsIsDocInvoicePtr(new CsIsDocDebitNote);
    case 4:
        return CsIsDocInvoicePtr(new CsIsDocAdvanceInvoice);
    case 5:
        return CsIsDocInvoicePtr(new CsIsDocTaxableAdvancePaymentNote);
    case 6:
        return CsIsDocInvoicePtr(new CsIsDocCreditNoteTaxtableAdvanceNote);
    default:
        return CsIsDocInvoicePtr(new CsIsDocInvoice);
    }
}

// Fills invoice (which already has its factory, so that parts can be added) with lineCount lines.
inline void Fill(CsIsDocInvoiceBase* invoice, int lineCount)
{
    invoice->SetId("FV-2024-0042");
    invoice->SetGuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    invoice->SetIssuingSystem("Velmora");
    COleDateTime issued(2024, 3, 5, 0, 0, 0);
    invoice->SetIssueDate(issued);
    invoice->SetTaxPointDate(issued);
    invoice->SetVATApplicable(1);
    invoice->SetNote("Fakturujeme Vám zboží dle objednávky.");
    invoice->SetLocalCurrencyCode("CZK");
    invoice->SetCurrRate(Number("1"));
    invoice->SetRefCurrRate(Number("1"));

    FillParty(invoice->GetSupplier()->GetAccountingParty(), "Dodavatel s.r.o.", "12345678");
    invoice->GetSupplier()->SetFilled();
    FillParty(invoice->GetCustomer()->GetAccountingParty(), "Odběratel a.s.", "87654321");
    invoice->GetCustomer()->SetFilled();

    for (int i = 1; i <= lineCount; ++i)
    {
        CsInvoiceLinePtr line;
        invoice->GetInvoiceLines()->Add(line);
        line->SetId(std::to_string(i).c_str());
        line->SetInvoicedQuantity(Number("2"));
        line->SetUnitCode("ks");
        SetAmount(line->GetLineExtensionAmount(), Number("200"));
        SetAmount(line->GetLineExtensionTaxIncl(), Number("242"));
        line->SetLineTaxAmount(Number("42"));
        line->SetUnitPrice(Number("100"));
        line->SetUnitPriceTaxIncl(Number("121"));
        CsClassifiedTaxCategoryPtr category = line->GetClassifiedTaxCategory();
        category->SetPercent(Number("21"));
        category->SetVATCalculationMethod(0);
        category->SetVATApplicable(1);
        category->SetFilled();
        CsItemPtr item = line->GetItem();
        item->SetDescription((std::string("Šroub M8 č. ") + std::to_string(i)).c_str());
        item->SetSellersItemId((std::string("S-") + std::to_string(i)).c_str());
        item->SetFilled();
        line->SetFilled();
    }

    CsTaxTotalPtr taxTotal = invoice->GetTaxTotal();
    CsTaxSubTotalPtr subTotal;
    taxTotal->GetSubTotals()->Add(subTotal);
    SetAmount(subTotal->GetTaxableAmount(), Times(lineCount, "00"));
    SetAmount(subTotal->GetTaxAmount(), Times(lineCount * 42, ""));
    SetAmount(subTotal->GetTaxInclusiveAmount(), Times(lineCount * 242, ""));
    SetAmount(subTotal->GetClaimedTaxableAmount(), Number("0"));
    SetAmount(subTotal->GetClaimedTaxAmount(), Number("0"));
    SetAmount(subTotal->GetClaimedTaxInclAmount(), Number("0"));
    SetAmount(subTotal->GetDiffTaxableAmount(), Times(lineCount, "00"));
    SetAmount(subTotal->GetDiffTaxAmount(), Times(lineCount * 42, ""));
    SetAmount(subTotal->GetDiffTaxInclAmount(), Times(lineCount * 242, ""));
    CsTaxCategoryPtr taxCategory = subTotal->GetTaxCategory();
    taxCategory->SetPercent(Number("21"));
    taxCategory->SetVATApplicable(1);
    taxCategory->SetFilled();
    subTotal->SetFilled();
    SetAmount(taxTotal->GetTaxTotalAmount(), Times(lineCount * 42, ""));
    taxTotal->SetFilled();

    CsLegalMonetaryTotalPtr total = invoice->GetLegalMonetaryTotal();
    SetAmount(total->GetTaxExclusiveAmount(), Times(lineCount, "00"));
    SetAmount(total->GetTaxInclusiveAmount(), Times(lineCount * 242, ""));
    SetAmount(total->GetClaimedTaxExclusiveAmount(), Number("0"));
    SetAmount(total->GetClaimedTaxInclusiveAmount(), Number("0"));
    SetAmount(total->GetDiffTaxExclusiveAmount(), Times(lineCount, "00"));
    SetAmount(total->GetDiffTaxInxlusiveAmount(), Times(lineCount * 242, ""));
    SetAmount(total->GetPaidDepositsAmount(), Number("0"));
    SetAmount(total->GetPayableAmount(), Times(lineCount * 242, ""));
    total->SetFilled();
    invoice->SetFilled();
}

// A new factory of exactly the version.
inline CsIsDocFillFactoryPtr FactoryOf(const std::string& version)
{
    IsDocDocumentDetail detail;
    detail.m_iDocumentKind = 0;
    detail.m_iDocumentType = 1;
    detail.m_Version = CsISDOCVersion(CString(version));
    CsIsDocDocumentRecognitier::CheckSupport(&detail);
    return CsIsDocDocumentRecognitier::GetDocumentFactory(detail);
}

// Writes the invoice through its own factory into a new document and returns the text with the version's
// namespace on the root (the fillers write plain element names; the namespace belongs to the saving road), or an
// empty text when the invoice has no invoice factory. saved receives the invoice filler's result.
inline std::string WriteXml(CsIsDocInvoiceBase* invoice, int& saved)
{
    CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(invoice->GetFillerFactory());
    if (!factory)
    {
        return "";
    }
    CsXmlDocPtr previous = factory->GetCurrentSource();
    const CString alias = factory->GetSelectionNamespaceAlias();
    CsXmlDocPtr target;
    target->CreateNewDocument();
    factory->SetCurrentSource(target);
    factory->SetSelectionNamespaceAlias("");
    saved = invoice->WriteInstance();
    factory->SetSelectionNamespaceAlias(alias);
    factory->SetCurrentSource(previous);

    CString text;
    target->SaveToString(text);
    std::string xml = text.GetString();
    const std::size_t root = xml.find("<Invoice");
    if (root != std::string::npos)
    {
        xml.insert(root + 8, " xmlns=\"" + std::string(factory->GetDocumentNamespace().GetString()) + "\"");
    }
    return xml;
}
} // namespace generated_invoice

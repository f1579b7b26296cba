// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"
#include "isdoc/model/CsISDOCVersion.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlNode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

// The ISDOC invoice namespaces of the 5.x and the 6.x versions.
inline const char* IsdocNamespace(const CsISDOCVersion& version)
{
    return version.GetMainVersion() >= 6 ? "http://isdoc.cz/namespace/2013" : "http://isdoc.cz/namespace/invoice";
}

// A filler of any kind that reads and writes nothing; stands in for the kinds a test does not look at.
class IdleFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;
    int Fill(CsIsDocBase* object, CsXmlNodePtr) override
    {
        object->SetFilled();
        return 1;
    }
    int Save(CsIsDocBase*, CsXmlNodePtr) override { return 1; }

protected:
    int ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*) override { return 1; }
};

// A factory of one version over one XML document for the reading tests. Each getter asks Make with the
// getter's name; by default every kind gets an IdleFiller, and a test plugs in the fillers it examines.
class IoTestFactory : public CsIsDocFillFactoryBase
{
public:
    using Maker = std::function<CsIsDocFillerBase*(const std::string& kind, IoTestFactory& factory)>;

    explicit IoTestFactory(const CsISDOCVersion& version) : CsIsDocFillFactoryBase(version) {}

    CsXmlDocPtr m_pSource;
    Maker m_Maker;

    int IsSupportingDocType(int fragmentType) override { return fragmentType == IsDocTypes::Invoice ? 1 : 0; }

    CsIsDocFillerPtr Make(const std::string& kind)
    {
        CsIsDocFillerBase* filler = m_Maker ? m_Maker(kind, *this) : nullptr;
        return CsIsDocFillerPtr(filler ? filler : new IdleFiller(m_pSource, this));
    }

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
};

// Parses text into a new document; fails the test when it does not parse.
inline CsXmlDocPtr ParseXml(const std::string& text)
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString(text.c_str()), 1)) << text;
    return doc;
}

// The document as text without the XML declaration and without indentation.
inline std::string XmlText(const CsXmlDocPtr& doc)
{
    doc->SetIndent(0);
    CString text;
    doc->SaveToString(text);
    std::string s = text.GetString();
    const std::size_t end = s.find("?>");
    if (s.rfind("<?xml", 0) == 0 && end != std::string::npos)
    {
        s = s.substr(end + 2);
    }
    while (!s.empty() && (s.front() == '\n' || s.front() == '\r'))
    {
        s.erase(0, 1);
    }
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    {
        s.pop_back();
    }
    return s;
}

// Sets a locale with a decimal comma (Czech) for the object's lifetime when the machine has one.
class CzechLocale
{
public:
    CzechLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        m_active = std::setlocale(LC_ALL, "cs_CZ.UTF-8") != nullptr || std::setlocale(LC_ALL, "cs_CZ.utf8") != nullptr;
    }
    ~CzechLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    CzechLocale(const CzechLocale&) = delete;
    CzechLocale& operator=(const CzechLocale&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_old;
    bool m_active = false;
};

// One invoice document bound to a factory of the version, for the fillers of its parts. Reading: the
// source is the given XML with the "inv" alias selecting the version's namespace; writing: a new document
// with an empty alias, as the save does.
struct IoTestDocument
{
    explicit IoTestDocument(const CsISDOCVersion& version) : m_pFactory(new IoTestFactory(version))
    {
        m_pInvoice->SetFillerFactory(CsIsDocFillFactoryPtr(m_pFactory));
    }

    // Reading: the source document, "inv" bound to the version's namespace.
    CsXmlDocPtr BeginRead(const std::string& xml)
    {
        m_pFactory->m_pSource = ParseXml(xml);
        m_pFactory->SetSelectionNamespaceAlias("inv");
        CString ns;
        ns.Format("xmlns:inv=%s", IsdocNamespace(m_pFactory->GetDocumentVersion()));
        m_pFactory->m_pSource->SetSelectionNamespace(ns);
        return m_pFactory->m_pSource;
    }

    // Writing: a new document whose root element is rootName, unprefixed and without namespace.
    CsXmlDocPtr BeginWrite(const char* rootName = "Invoice")
    {
        m_pFactory->m_pSource = CsXmlDocPtr();
        m_pFactory->SetSelectionNamespaceAlias("");
        CsXmlNodePtr root = m_pFactory->m_pSource->CreateFreeElement(rootName);
        m_pFactory->m_pSource->AppendChild(root);
        return m_pFactory->m_pSource;
    }

    CsXmlNodePtr Root() { return m_pFactory->m_pSource->GetDocumentRootElement(); }

    IoTestFactory* m_pFactory;
    CsIsDocInvoicePtr m_pInvoice{new CsIsDocInvoice()};
};

// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDAmountFiller.h"
#include "isdoc/io/CsIDBatchFiller.h"
#include "isdoc/io/CsIDClassifiedTaxCategoryFiller.h"
#include "isdoc/io/CsIDClassifiedTaxCategoryV531Filler.h"
#include "isdoc/io/CsIDClassifiedTaxCategoryV53Filler.h"
#include "isdoc/io/CsIDInvoiceItemFiller.h"
#include "isdoc/io/CsIDInvoiceLineV53Filler.h"
#include "isdoc/io/CsIDInvoiceV52Filler.h"
#include "isdoc/io/CsIDInvoiceV53Filler.h"
#include "isdoc/io/CsIDInvoiceV601Filler.h"
#include "isdoc/io/CsIDLegalMonetaryTotalFiller.h"
#include "isdoc/io/CsIDLocalReverseChargeFiller.h"
#include "isdoc/io/CsIDLocalReverseChargeV531Filler.h"
#include "isdoc/io/CsIDNonTaxedDepositFiller.h"
#include "isdoc/io/CsIDTaxCategoryV531Filler.h"
#include "isdoc/io/CsIDTaxSubTotalFiller.h"
#include "isdoc/io/CsIDTaxSubTotalV601Filler.h"
#include "isdoc/io/CsIDTaxTotalFiller.h"
#include "isdoc/io/CsIDTaxedDepositFiller.h"
#include "isdoc/io/CsIsDocXmlFillerBase.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

#include <string>

// A filler factory for the tests of the amount, tax, total, line and header fillers: it hands out those
// fillers in the classes of one version step and, for every other part, a filler that reads and writes
// nothing, so that each filler is tested on its own fragment.
namespace filler_test
{
// FillerFixture::Read puts one of these two on the root element and binds the "inv" prefix to the
// same one, so that selections match the parsed elements.
constexpr const char* kNamespace5 = "http://isdoc.cz/namespace/invoice";
constexpr const char* kNamespace6 = "http://isdoc.cz/namespace/2013";

// Version steps of the filler classes.
enum class Step
{
    // The order matters: AtLeast compares the underlying numbers, so a new step must be inserted
    // at its place in the version sequence and not simply appended.
    V51,
    V52,
    V53,
    V531,
    V601
};

// Reports success from each method without touching the object or the node. Unlike IdleFiller it
// does not mark the object as filled, so a test must not expect that mark on parts served by this
// class.
class NullFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;
    int Fill(CsIsDocBase*, CsXmlNodePtr) override { return 1; }
    int Save(CsIsDocBase*, CsXmlNodePtr) override { return 1; }

protected:
    int ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*) override { return 1; }
};

// Each getter creates a new filler through Make, bound to the current m_hSource and to this
// factory; nothing is cached. The step given at construction fixes both the version reported to
// the base class and the filler classes handed out.
class TestIoFactory : public CsIsDocFillFactoryBase
{
public:
    // The base class is initialised before m_eStep, so the version is worked out from the
    // parameter by a static function and not from the member.
    explicit TestIoFactory(Step step) : CsIsDocFillFactoryBase(VersionOf(step)), m_eStep(step) {}

    static CsISDOCVersion VersionOf(Step step)
    {
        switch (step)
        {
        case Step::V51:
            return CsISDOCVersion(5, 1, 0);
        case Step::V52:
            return CsISDOCVersion(5, 2, 0);
        case Step::V53:
            return CsISDOCVersion(5, 3, 0);
        case Step::V531:
            return CsISDOCVersion(5, 3, 1);
        case Step::V601:
            // Leaves the switch for the return below it, so every path returns a value while all
            // the enumerators stay listed.
            break;
        }
        return CsISDOCVersion(6, 0, 1);
    }

    // Replaced by each FillerFixture::Read or Write. Since Make hands it to the filler at
    // creation, ask a getter only after that call.
    CsXmlDocPtr m_hSource;
    Step m_eStep;

    int IsSupportingDocType(int fragmentType) override { return fragmentType == 1 ? 1 : 0; }

    // F needs a constructor taking the document and the factory; NullFiller has it through its
    // inherited constructors. As every result has the handle type, getters can choose between
    // unrelated classes in one conditional expression.
    template <class F> CsIsDocFillerPtr Make() { return CsIsDocFillerPtr(new F(m_hSource, this)); }
    // True for the given step and all later ones: with m_eStep V531, AtLeast(V53) holds and
    // AtLeast(V601) does not.
    bool AtLeast(Step step) const { return static_cast<int>(m_eStep) >= static_cast<int>(step); }

    CsIsDocFillerPtr GetInvoiceFiller() override
    {
        switch (m_eStep)
        {
        case Step::V51:
            return Make<CsIDInvoiceFiller>();
        case Step::V52:
            return Make<CsIDInvoiceV52Filler>();
        // V531 has no invoice class of its own here and shares that of V53, although its tax
        // category fillers differ.
        case Step::V53:
        case Step::V531:
            return Make<CsIDInvoiceV53Filler>();
        case Step::V601:
            break;
        }
        return Make<CsIDInvoiceV601Filler>();
    }
    CsIsDocFillerPtr GetSupplierFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetDeliveryFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetCustomerFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetPartyFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetAddressFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetPersonFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetRegisterFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetTaxSchemeFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetOrderReferenceFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetDeliveryReferenceFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetOriginalDocReferenceFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetSupplementFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetAmountFiller() override { return Make<CsIDAmountFiller>(); }
    CsIsDocFillerPtr GetNonTaxedDepositFiller() override { return Make<CsIDNonTaxedDepositFiller>(); }
    CsIsDocFillerPtr GetTaxedDepositFiller() override { return Make<CsIDTaxedDepositFiller>(); }
    CsIsDocFillerPtr GetTaxTotalFiller() override { return Make<CsIDTaxTotalFiller>(); }
    CsIsDocFillerPtr GetTaxCategoryFiller() override
    {
        // The highest step must be tested first: V531 also satisfies AtLeast(V53), so the reverse
        // order would never reach the V531 class. V601 takes this branch too, V53 gets the V53
        // class, and V51 and V52 the plain one.
        if (AtLeast(Step::V531))
        {
            return Make<CsIDTaxCategoryV531Filler>();
        }
        return AtLeast(Step::V53) ? Make<CsIDTaxCategoryV53Filler>() : Make<CsIDTaxCategoryFiller>();
    }
    CsIsDocFillerPtr GetTaxSubTotalFiller() override
    {
        // Only V601 gets the newer class; V531 still uses the plain one.
        return AtLeast(Step::V601) ? Make<CsIDTaxSubTotalV601Filler>() : Make<CsIDTaxSubTotalFiller>();
    }
    CsIsDocFillerPtr GetLegalMonetaryTotalFiller() override { return Make<CsIDLegalMonetaryTotalFiller>(); }
    CsIsDocFillerPtr GetBankAccountFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetPaymentFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetCashPaymentDetailFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetBankPaymentDetailFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetPaymentMeansFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetOrderReferenceExFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetDeliveryReferenceExFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetOriginalDocReferenceExFiller() override { return Make<NullFiller>(); }
    CsIsDocFillerPtr GetItemFiller() override { return Make<CsIDInvoiceItemFiller>(); }
    CsIsDocFillerPtr GetClassifiedTaxCategoryFiller() override
    {
        // Same order as in GetTaxCategoryFiller, newest step first, with V601 served by the V531
        // class.
        if (AtLeast(Step::V531))
        {
            return Make<CsIDClassifiedTaxCategoryV531Filler>();
        }
        return AtLeast(Step::V53) ? Make<CsIDClassifiedTaxCategoryV53Filler>()
                                  : Make<CsIDClassifiedTaxCategoryFiller>();
    }
    CsIsDocFillerPtr GetBatchFiller() override { return Make<CsIDBatchFiller>(); }
    CsIsDocFillerPtr GetInvoiceLineFiller() override
    {
        // The line class changes at V53 and then stays the same for V531 and V601.
        return AtLeast(Step::V53) ? Make<CsIDInvoiceLineV53Filler>() : Make<CsIDInvoiceLineFiller>();
    }
    CsIsDocFillerPtr GetLocalReverseChargeFiller() override
    {
        // The change comes at V531, one step later than for the invoice line.
        return AtLeast(Step::V531) ? Make<CsIDLocalReverseChargeV531Filler>() : Make<CsIDLocalReverseChargeFiller>();
    }
};

// An invoice with a test factory of one version step, a source document to read fragments from and a
// target document to write them into.
class FillerFixture
{
public:
    // m_hFactory is initialised from m_pFactory, so m_pFactory must stay declared before it;
    // members are initialised in declaration order, whatever the order written here.
    explicit FillerFixture(Step step = Step::V601) : m_pFactory(new TestIoFactory(step)), m_hFactory(m_pFactory)
    {
        // The invoice already exists here, because its default member initialiser runs before the
        // constructor body.
        m_hInvoice->SetFillerFactory(m_hFactory);
    }

    // The step alone decides: V51 to V531 share the older namespace.
    const char* Namespace() const { return m_pFactory->m_eStep == Step::V601 ? kNamespace6 : kNamespace5; }

    // Parses "<Invoice xmlns=...>" + inner + "</Invoice>" as the source and switches the factory to reading
    // (alias "inv"); returns the root element.
    CsXmlNodePtr Read(const std::string& inner)
    {
        CsXmlDocPtr doc;
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Invoice xmlns=\"") +
                                 Namespace() + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + inner +
                                 "</Invoice>";
        doc->Load(CString(text.c_str()), 1);
        // In XPath an unprefixed name never matches an element in a default namespace, so the
        // parsed elements can be selected only through a prefix bound to the same namespace.
        doc->SetSelectionNamespace(CString("xmlns:inv=") + Namespace());
        m_pFactory->m_hSource = doc;
        // The alias must equal the prefix bound above, or the selections would use a prefix the
        // document does not know.
        m_pFactory->SetSelectionNamespaceAlias("inv");
        return doc->GetDocumentRootElement();
    }

    // A new empty target with a root "Invoice" and the factory switched to writing (no alias); returns the
    // root element.
    CsXmlNodePtr Write()
    {
        // A fresh document for every call, so nothing written by an earlier call shows up in
        // ChildNames or TextAt.
        CsXmlDocPtr doc;
        doc->CreateNewDocument();
        doc->AppendChild(doc->CreateFreeElement("Invoice"));
        m_pFactory->m_hSource = doc;
        // The root is created without a prefix or namespace, so the alias left by an earlier Read
        // has to be cleared; with "inv" still set, paths would not match the plain elements.
        m_pFactory->SetSelectionNamespaceAlias("");
        return doc->GetDocumentRootElement();
    }

    // The filler the factory gives for an object of the invoice, with its current node set.
    static CsIsDocXmlFillerBase* Xml(const CsIsDocFillerPtr& filler)
    {
        // The result is a plain pointer, so the caller should keep the handle for as long as the
        // pointer is used.
        return CsIsDocXmlFillerBase::FromFiller(filler);
    }

    // Points to the same object as m_hFactory, kept under its concrete type so that the fixture
    // and tests can reach m_hSource and m_eStep. The handle manages the object; do not delete it
    // through this pointer.
    TestIoFactory* m_pFactory;
    CsIsDocFillFactoryPtr m_hFactory;
    CsIsDocInvoicePtr m_hInvoice{new CsIsDocInvoice};
};

// The names of the child elements of node, comma-separated, in document order.
inline std::string ChildNames(const CsXmlNodePtr& node)
{
    std::string names;
    // "*" selects element children only, so text and comments between them do not appear in the
    // list.
    CsXmlNodeList children = node->SelectNodes("*");
    for (int i = 0; i < children.GetCount(); ++i)
    {
        // The separator goes before every name but the first: children ID and Note give "ID,Note",
        // and a node without child elements gives an empty string.
        names += (i ? "," : "") + std::string(children.GetNode(i)->GetNodeName().GetString());
    }
    return names;
}

// The text of the element the path selects under node, or "<none>" when there is none.
inline std::string TextAt(const CsXmlNodePtr& node, const char* path)
{
    CsXmlNodePtr found = node->SelectNode(path);
    if (!found.Ptr())
    {
        return "<none>";
    }
    return found->GetText().GetValue().GetString();
}

// Passes the same fixed argument on every call, so that expected texts are compared against a
// single form of the number.
inline std::string Text(const Decimal& value)
{
    return value.ToString(1033).GetString();
}
} // namespace filler_test

// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocInvoice.h"

#include "CsDocumentTestSupport.h"
#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "isdoc/model/CsIsDocAdvanceInvoice.h"
#include "isdoc/model/CsIsDocArgumentNullException.h"
#include "isdoc/model/CsIsDocCreditNote.h"
#include "isdoc/model/CsIsDocCreditNoteTaxtableAdvanceNote.h"
#include "isdoc/model/CsIsDocDebitNote.h"
#include "isdoc/model/CsIsDocTaxableAdvancePaymentNote.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "isdoc/model/IsDocInvoiceTypes.h"

#include <gtest/gtest.h>

#include <functional>

using model_test::ParentOf;
using model_test::TestFactory;

namespace
{
// A text that cannot be parsed fails the running test through EXPECT_TRUE, but the helper still
// returns the value and the test goes on. Dec and Text pass the same 1033, so numbers are read and
// written under one setting.
Decimal Dec(const char* text)
{
    Decimal value;
    EXPECT_TRUE(value.Parse(text, 1033));
    return value;
}

// Expected texts must have the form ToString gives, which drops trailing zeros: an amount set with
// Dec("31.50") is compared with "31.5" further down.
CString Text(const Decimal& value)
{
    return value.ToString(1033);
}

// Reads every part and list element of the kinds below through their own fillers, as the reading
// subsystem's fillers do, so that filling the document reaches the whole tree through the factory.
void FillParts(CsIsDocBase* object)
{
    // The fragment type alone decides the static_cast, so a case must name the class that reports
    // that type; a mismatch would be undefined behaviour. With this function installed as the
    // factory's m_fnFill, a LoadInstance on a part leads back here for that part, and each call
    // handles one level of the tree.
    switch (object->GetFragmentType())
    {
    case IsDocTypes::Invoice:
    {
        auto* invoice = static_cast<CsIsDocInvoiceBase*>(object);
        invoice->GetSupplier()->LoadInstance();
        invoice->GetCustomer()->LoadInstance();
        // The delivery party may be null, since SetDelivery accepts an empty handle. The other
        // parts are used without a check and must be present.
        if (invoice->GetDelivery().Ptr())
        {
            invoice->GetDelivery()->LoadInstance();
        }
        invoice->GetTaxTotal()->LoadInstance();
        invoice->GetLegalMonetaryTotal()->LoadInstance();
        invoice->GetPaymentMeans()->LoadInstance();
        for (int i = 0; i < invoice->GetOrderReferences()->GetCount(); ++i)
            invoice->GetOrderReferences()->GetAt(i)->LoadInstance();
        for (int i = 0; i < invoice->GetDeliveryReferences()->GetCount(); ++i)
            invoice->GetDeliveryReferences()->GetAt(i)->LoadInstance();
        for (int i = 0; i < invoice->GetSupplementList()->GetCount(); ++i)
            invoice->GetSupplementList()->GetAt(i)->LoadInstance();
        for (int i = 0; i < invoice->GetNonTaxedDeposits()->GetCount(); ++i)
            invoice->GetNonTaxedDeposits()->GetAt(i)->LoadInstance();
        for (int i = 0; i < invoice->GetTaxedDeposits()->GetCount(); ++i)
            invoice->GetTaxedDeposits()->GetAt(i)->LoadInstance();
        for (int i = 0; i < invoice->GetInvoiceLines()->GetCount(); ++i)
            invoice->GetInvoiceLines()->GetAt(i)->LoadInstance();
        for (int i = 0; i < invoice->GetOriginalDocReferences()->GetCount(); ++i)
            invoice->GetOriginalDocReferences()->GetAt(i)->LoadInstance();
        break;
    }
    case IsDocTypes::TaxTotal:
    {
        auto* total = static_cast<CsIDTaxTotal*>(object);
        total->GetTaxTotalAmount()->LoadInstance();
        for (int i = 0; i < total->GetSubTotals()->GetCount(); ++i)
            total->GetSubTotals()->GetAt(i)->LoadInstance();
        break;
    }
    case IsDocTypes::TaxSubTotal:
    {
        auto* subTotal = static_cast<CsIDTaxSubTotal*>(object);
        subTotal->GetTaxableAmount()->LoadInstance();
        subTotal->GetTaxAmount()->LoadInstance();
        subTotal->GetTaxInclusiveAmount()->LoadInstance();
        subTotal->GetTaxCategory()->LoadInstance();
        break;
    }
    case IsDocTypes::LegalMonetaryTotal:
        static_cast<CsIDLegalMonetaryTotal*>(object)->GetPayableAmount()->LoadInstance();
        break;
    case IsDocTypes::PaymentMeans:
    {
        auto* means = static_cast<CsIDPaymentMeans*>(object);
        for (int i = 0; i < means->GetPayments()->GetCount(); ++i)
            means->GetPayments()->GetAt(i)->LoadInstance();
        for (int i = 0; i < means->GetAlternateBankAccounts()->GetCount(); ++i)
            means->GetAlternateBankAccounts()->GetAt(i)->LoadInstance();
        break;
    }
    case IsDocTypes::Payment:
        // The detail is used without a null check, so a payment needs SetPaymentDetail before it
        // is loaded. Populate does this for its one payment.
        static_cast<CsIDPayment*>(object)->GetPaymentDetail()->LoadInstance();
        break;
    case IsDocTypes::BankPaymentDetail:
        static_cast<CsIDBankPaymentDetail*>(object)->GetBankAccount()->LoadInstance();
        break;
    case IsDocTypes::TaxedDeposit:
        static_cast<CsIDTaxedDeposit*>(object)->GetTaxInclusiveAmount()->LoadInstance();
        static_cast<CsIDTaxedDeposit*>(object)->GetClassifiedTaxCategory()->LoadInstance();
        // A taxed deposit goes on into the next case to load its amount as well. The cast there is
        // valid only because a CsIDTaxedDeposit is also a CsIDNonTaxedDeposit.
        [[fallthrough]];
    case IsDocTypes::NonTaxedDeposit:
        static_cast<CsIDNonTaxedDeposit*>(object)->GetAmount()->LoadInstance();
        break;
    case IsDocTypes::InvoiceLine:
    {
        auto* line = static_cast<CsIDInvoiceLine*>(object);
        line->GetClassifiedTaxCategory()->LoadInstance();
        line->GetLineExtensionAmount()->LoadInstance();
        line->GetLineExtensionTaxIncl()->LoadInstance();
        line->GetOrderReference()->LoadInstance();
        line->GetOriginalDocRef()->LoadInstance();
        line->GetDeliveryReference()->LoadInstance();
        line->GetItem()->LoadInstance();
        break;
    }
    case IsDocTypes::Item:
    {
        auto* item = static_cast<CsIDItem*>(object);
        for (int i = 0; i < item->GetBatches()->GetCount(); ++i)
            item->GetBatches()->GetAt(i)->LoadInstance();
        break;
    }
    case IsDocTypes::ClassifiedTaxCategory:
        static_cast<CsIDClassifiedTaxCategory*>(object)->GetLocalReverseCharge()->LoadInstance();
        break;
    // Types without a case are leaves for this function: they are marked as filled and nothing
    // below them is visited. There is no case for IsDocTypes::Supplier, for example, so the
    // accounting party under it is not loaded from here.
    default:
        break;
    }
    // The cases leave by break and not by return so that every object gets here, after its parts
    // have been loaded. The tests read IsFilled on deep leaves such as batches and bank accounts.
    object->SetFilled();
}

// The business rules of the invoice filler: its totals, lines and taxed deposits, each under its path.
int ValidateInvoiceParts(CsIsDocBase* object, CsIsDocValidationErrors* errors)
{
    auto* invoice = static_cast<CsIsDocInvoiceBase*>(object);
    int result = 1;
    // The &= form runs all four checks even after one has returned 0, where && would stop and lose
    // the errors of the later parts. It relies on Validate returning 0 or 1, because 1 & 2 would
    // give 0.
    result &= invoice->GetTaxTotal()->Validate("TaxTotal", errors);
    result &= invoice->GetLegalMonetaryTotal()->Validate("LegalMonetaryTotal", errors);
    // The list extends this path with the element's index, so a failing second line is reported as
    // "InvoiceLines[1]".
    result &= invoice->GetInvoiceLines()->Validate("InvoiceLines", invoice, errors);
    result &= invoice->GetTaxedDeposits()->Validate("TaxedDeposits", invoice, errors);
    return result;
}

CsInvoiceLinePtr MakeLine(const char* id, const char* quantity, const char* price, const char* total)
{
    CsInvoiceLinePtr line;
    line->SetId(id);
    line->SetUnitCode("ks");
    line->SetInvoicedQuantity(Dec(quantity));
    line->SetUnitPrice(Dec(price));
    line->SetUnitPriceTaxIncl(Dec(price));
    line->SetLineTaxAmount(Dec("0.21"));
    line->GetLineExtensionAmount()->SetLocalAmount(Dec(total));
    line->GetLineExtensionTaxIncl()->SetLocalAmount(Dec(total));
    line->GetClassifiedTaxCategory()->SetPercent(Dec("21"));
    line->GetClassifiedTaxCategory()->SetVATCalculationMethod(0);
    line->GetClassifiedTaxCategory()->GetLocalReverseCharge()->SetCode("1");
    // These references match what Populate puts in the header lists: the order with id 1, the
    // delivery with unique id 1 and the original document "FV-2026-0000". Change them together.
    line->GetOrderReference()->SetRef(1);
    line->GetDeliveryReference()->SetUniqueId(1);
    line->GetOriginalDocRef()->SetId("FV-2026-0000");
    line->GetItem()->SetDescription("Šroub M8 pozinkovaný");
    line->GetItem()->SetSellersItemId("SR-M8");
    CsBatchPtr batch;
    batch->SetBatchNo("B-7");
    batch->SetQuantity(Dec(quantity));
    line->GetItem()->GetBatches()->Add(batch);
    return line;
}

// Every header value, party, total and list of a document, as a reader would fill them.
void Populate(CsIsDocInvoiceBase* invoice)
{
    invoice->SetId("FV-2026-0001");
    invoice->SetGuid("6D3A1C2E-7F1B-4E4B-9A51-0C8B6D2E4F10");
    invoice->SetIssueDate(COleDateTime(2026, 12, 14, 0, 0, 0));
    invoice->SetTaxPointDate(COleDateTime(2026, 12, 13, 0, 0, 0));
    invoice->SetVATApplicable(1);
    invoice->SetElectronicPossibilityAgreementReference("Smlouva 12/2026");
    invoice->SetIssuingSystem("Velmora");
    invoice->SetNote("Děkujeme za objednávku");
    invoice->SetLocalCurrencyCode("CZK");
    invoice->SetForeignCurrencyCode("EUR");
    invoice->SetCurrRate(Dec("25.125"));
    invoice->SetRefCurrRate(Dec("1"));

    // The parts are changed in place through their getters, so the document must already hold
    // them. A document whose delivery party was set to null cannot be passed in.
    invoice->GetSupplier()->GetAccountingParty()->SetName("Dodavatel s.r.o.");
    invoice->GetCustomer()->GetAccountingParty()->SetName("Odběratel a.s.");
    invoice->GetDelivery()->SetName("Sklad Brno");

    // The handles declared below without arguments create their own object, which can be filled at
    // once. The payment detail handle is the exception: it starts empty and is given an explicit
    // new.
    CsOrderRefPtr order;
    order->SetSalesOrderId("OBJ-1");
    order->SetId(1);
    invoice->GetOrderReferences()->Add(order);
    CsDeliveryRefPtr delivery;
    delivery->SetId("DL-1");
    delivery->SetUniqueId(1);
    invoice->GetDeliveryReferences()->Add(delivery);
    CsOriginalDocRefPtr original;
    original->SetId("FV-2026-0000");
    invoice->GetOriginalDocReferences()->Add(original);
    CsSupplementPtr supplement;
    supplement->SetFileName("dodaci-list.pdf");
    invoice->GetSupplementList()->Add(supplement);

    CsNonTaxedDepositPtr nonTaxed;
    nonTaxed->SetId("ZAL-1");
    nonTaxed->GetAmount()->SetLocalAmount(Dec("100.00"));
    invoice->GetNonTaxedDeposits()->Add(nonTaxed);
    CsTaxedDepositPtr taxed;
    taxed->SetId("ZAL-2");
    taxed->GetTaxInclusiveAmount()->SetLocalAmount(Dec("121.00"));
    taxed->GetClassifiedTaxCategory()->SetPercent(Dec("21"));
    invoice->GetTaxedDeposits()->Add(taxed);

    invoice->GetInvoiceLines()->Add(MakeLine("1", "3", "10.50", "31.50"));
    // The product is exact: 0.333 times 1000000000000.0001 is 333000000000.0000333. A double could
    // not hold this price, because near 10^12 its neighbouring values lie about 0.00012 apart and
    // the final 0.0001 would be altered.
    invoice->GetInvoiceLines()->Add(MakeLine("2", "0.333", "1000000000000.0001", "333000000000.0000333"));

    CsTaxSubTotalPtr subTotal;
    // The totals cover the first line only: 21 % of 31.50 is 6.615, rounded to 6.62, and 31.50 +
    // 6.62 is 38.12. The payable amount and the payment repeat that 38.12.
    subTotal->GetTaxableAmount()->SetLocalAmount(Dec("31.50"));
    subTotal->GetTaxAmount()->SetLocalAmount(Dec("6.62"));
    subTotal->GetTaxInclusiveAmount()->SetLocalAmount(Dec("38.12"));
    subTotal->GetTaxCategory()->SetPercent(Dec("21"));
    invoice->GetTaxTotal()->GetSubTotals()->Add(subTotal);
    invoice->GetTaxTotal()->GetTaxTotalAmount()->SetLocalAmount(Dec("6.62"));
    invoice->GetLegalMonetaryTotal()->GetPayableAmount()->SetLocalAmount(Dec("38.12"));

    CsPaymentPtr payment;
    payment->SetAmount(Dec("38.12"));
    payment->SetPaymentMeansCode(PaymentMeansCodes::MeansCode(42));
    CsPaymentDetailPtr bank(new CsIDBankPaymentDetail());
    payment->SetPaymentDetail(bank);
    // These values are set after SetPaymentDetail and still reach the invoice, because the payment
    // holds the same object as this handle. The cast is needed since the handle exposes only the
    // general detail type.
    static_cast<CsIDBankPaymentDetail*>(bank.Ptr())->SetVariableSymbol("20260001");
    static_cast<CsIDBankPaymentDetail*>(bank.Ptr())->GetBankAccount()->SetIBAN("CZ6508000000192000145399");
    invoice->GetPaymentMeans()->GetPayments()->Add(payment);
    CsBankAccountPtr alternate;
    alternate->SetId("2000145399");
    invoice->GetPaymentMeans()->GetAlternateBankAccounts()->Add(alternate);
}

// Requires at least one payment, the first of which carries a bank detail, as Populate leaves it;
// the cast is not checked. The returned pointer owns nothing and is good only while the document
// keeps that detail.
CsIDBankPaymentDetail* BankDetailOf(CsIsDocInvoiceBase* invoice)
{
    return static_cast<CsIDBankPaymentDetail*>(
        invoice->GetPaymentMeans()->GetPayments()->GetAt(0)->GetPaymentDetail().Ptr());
}

// One row of the table that drives the test of all document kinds. The two functions hide the
// concrete class, so the test body can work through CsIsDocInvoiceBase alone.
struct Kind
{
    const char* name;
    int documentType;
    // Returns a bare new object with no holder yet, so the caller should put it in a handle at
    // once.
    std::function<CsIsDocInvoiceBase*()> create;
    // The source must be of the same class as the row, because it is cast down without a check.
    std::function<CsIsDocInvoiceBase*(CsIsDocInvoiceBase&)> copy;
};

// Naming T in both lambdas makes the copy run T's own copy constructor. Copying through the base
// type would give a plain CsIsDocInvoiceBase, whose document type is -1.
template <class T> Kind KindOf(const char* name, int documentType)
{
    return Kind{name, documentType, [] { return new T(); },
                [](CsIsDocInvoiceBase& source) { return new T(static_cast<T&>(source)); }};
}

// The second value is the number GetInvoiceDocumentType must report, running from 1 to 6. A new
// document class is covered by the test below only once it has a row here.
const Kind kKinds[] = {
    KindOf<CsIsDocInvoice>("invoice", 1),
    KindOf<CsIsDocCreditNote>("credit note", 2),
    KindOf<CsIsDocDebitNote>("debit note", 3),
    KindOf<CsIsDocAdvanceInvoice>("advance invoice", 4),
    KindOf<CsIsDocTaxableAdvancePaymentNote>("taxable advance payment note", 5),
    KindOf<CsIsDocCreditNoteTaxtableAdvanceNote>("credit note to a taxable advance payment note", 6),
};

// Runs the action and returns the code of an exception thrown as a pointer to E, or 0 when nothing
// was thrown, so 0 cannot serve as an expected code. An exception of an unrelated type is not
// caught here and reaches the test itself.
template <class E> int CodeOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (E* e)
    {
        // The code is copied out first because the exception must not be touched after Delete.
        const int code = e->m_iErrorCode;
        e->Delete();
        return code;
    }
    return 0;
}
} // namespace

TEST(CsIsDocInvoiceTest, NewDocumentHoldsEveryPartAndList)
{
    CsIsDocInvoicePtr invoice(new CsIsDocInvoice());
    EXPECT_EQ(invoice->GetFragmentType(), 1);
    EXPECT_EQ(invoice->IsValid(), 1);
    EXPECT_EQ(invoice->IsFilled(), 0);
    EXPECT_EQ(invoice->HasFillerFactory(), 0);
    EXPECT_EQ(invoice->IsVATApplicable(), 0);
    EXPECT_TRUE(invoice->GetId().IsEmpty());
    // A date and a rate that nobody has set still report a valid status, so the status does not
    // tell whether a value was filled in.
    EXPECT_EQ(invoice->GetIssueDate().GetStatus(), COleDateTime::valid);
    EXPECT_EQ(invoice->GetCurrRate().GetStatus(), Decimal::valid);
    EXPECT_TRUE(invoice->GetCurrRate().IsZero());

    CsIsDocBase* const parts[] = {invoice->GetCustomer().Ptr(),     invoice->GetSupplier().Ptr(),
                                  invoice->GetTaxTotal().Ptr(),     invoice->GetLegalMonetaryTotal().Ptr(),
                                  invoice->GetPaymentMeans().Ptr(), invoice->GetDelivery().Ptr()};
    for (CsIsDocBase* part : parts)
    {
        // Stops the test on a missing part, before ParentOf is given a null pointer.
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(ParentOf(part), invoice.Ptr());
    }
    EXPECT_EQ(invoice->GetInvoiceLines()->GetCount(), 0);
    EXPECT_EQ(invoice->GetInvoiceLines()->GetParent(), invoice.Ptr());
    EXPECT_EQ(invoice->GetSupplementList()->GetParent(), invoice.Ptr());
    EXPECT_EQ(invoice->GetOriginalDocReferences()->GetParent(), invoice.Ptr());

    // The base class can be created on its own but stands for no kind: its type is -1, the same
    // answer GetInvoiceType gives for an unknown number.
    CsIsDocInvoicePtr base(new CsIsDocInvoiceBase());
    EXPECT_EQ(base->GetInvoiceDocumentType(), -1);
}

TEST(CsIsDocInvoiceTest, RefusesAMissingOrUnsuitableFactory)
{
    CsIsDocInvoicePtr invoice(new CsIsDocCreditNote());
    EXPECT_EQ(CodeOf<CsIsDocArgumentNullException>([&] { invoice->SetFillerFactory(CsIsDocFillFactoryPtr()); }), 201);
    EXPECT_EQ(invoice->HasFillerFactory(), 0);
    // This factory is built for suppliers only, so the document refuses it with 202, while an
    // empty handle is refused with 201. Neither refusal may leave a factory behind.
    CsIsDocFillFactoryPtr wrong(new TestFactory({IsDocTypes::Supplier}));
    EXPECT_EQ(CodeOf<CsIsDocUnsupportedOperationException>([&] { invoice->SetFillerFactory(wrong); }), 202);
    EXPECT_EQ(invoice->HasFillerFactory(), 0);

    CsIsDocFillFactoryPtr right(new TestFactory());
    invoice->SetFilled();
    invoice->SetFillerFactory(right);
    EXPECT_EQ(invoice->HasFillerFactory(), 1);
    EXPECT_EQ(invoice->IsSet(), 1);
    // The refusal is repeated with a good factory in place, since a failed call must keep the
    // current factory and not clear it.
    EXPECT_EQ(CodeOf<CsIsDocUnsupportedOperationException>([&] { invoice->SetFillerFactory(wrong); }), 202);
    EXPECT_EQ(invoice->GetFillerFactory().Ptr(), right.Ptr());
}

// Four ways to have nothing to load: an empty path, a path to no file, no path at all, and a
// stored path to no file. Load answers 0 to each and does not throw.
TEST(CsIsDocInvoiceTest, LoadReportsNoSuccessForWorkItDoesNotDo)
{
    CsIsDocInvoicePtr invoice(new CsIsDocInvoice());
    EXPECT_EQ(invoice->Load(CString()), 0);
    EXPECT_EQ(invoice->Load("/nonexistent/faktura.isdoc"), 0);
    EXPECT_EQ(invoice->Load(), 0);
    invoice->SetDocumentFilePath("/nonexistent/faktura.isdoc");
    EXPECT_EQ(invoice->Load(), 0);
}

TEST(CsIsDocInvoiceTest, DeliveryPartyBelongsToTheDocument)
{
    CsIsDocInvoicePtr invoice(new CsIsDocInvoice());
    invoice->SetFillerFactory(CsIsDocFillFactoryPtr(new TestFactory()));
    // Only the document was given a factory. The party reports one because it belongs to that
    // document.
    EXPECT_EQ(invoice->GetDelivery()->HasFillerFactory(), 1);
    EXPECT_EQ(invoice->GetDelivery()->LoadInstance(), 1);
    EXPECT_EQ(invoice->GetDelivery()->IsFilled(), 1);

    CsPartyPtr other;
    // Setting the party also makes the document its parent, which the next check reads back.
    invoice->SetDelivery(other);
    EXPECT_EQ(ParentOf(other.Ptr()), invoice.Ptr());
    EXPECT_EQ(invoice->IsFilled(), 0);
    invoice->SetDelivery(CsPartyPtr(nullptr));
    EXPECT_EQ(invoice->GetDelivery().Ptr(), nullptr);

    // A copy of a document without a delivery party has none either.
    CsIsDocInvoicePtr copy(new CsIsDocInvoice(static_cast<CsIsDocInvoice&>(*invoice)));
    EXPECT_EQ(copy->GetDelivery().Ptr(), nullptr);
}

// Takes one object of each kind through a fixed sequence: refused without a factory, loaded,
// written, validated, made to fail, copied, and outlived by its copy. The order matters, since
// later steps rely on what earlier ones filled or switched off.
TEST(CsIsDocInvoiceTest, EachKindIsBuiltFilledValidatedAndCopied)
{
    for (const Kind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        CsIsDocInvoicePtr invoice(kind.create());
        Populate(invoice.Ptr());
        EXPECT_EQ(invoice->GetInvoiceDocumentType(), kind.documentType);
        EXPECT_EQ(IsDocInvoiceTypes::GetInvoiceType(invoice->GetInvoiceDocumentType()), kind.documentType);

        // Without a factory nothing is read or checked.
        CsIsDocValidationErrors errors;
        EXPECT_EQ(invoice->LoadInstance(), 0);
        EXPECT_EQ(invoice->Validate(&errors), 0);
        // Validate returned 0 and yet added no error, so a caller has to look at the result and
        // not only at the list.
        EXPECT_EQ(errors.GetSize(), 0);

        // The raw pointer stays in use after the handle is passed on, to read m_lstWritten and
        // switch m_setFailing. It remains good because the document holds the factory. Both
        // functions are installed before the first load or check needs them.
        auto* factory = new TestFactory();
        factory->m_fnFill = FillParts;
        factory->m_fnValidateParts = ValidateInvoiceParts;
        invoice->SetFillerFactory(CsIsDocFillFactoryPtr(factory));
        ASSERT_EQ(invoice->LoadInstance(), 1);
        EXPECT_EQ(invoice->IsFilled(), 1);
        // Index 1 is the second line, the one with the long price and total that the exactness
        // checks below need.
        CsInvoiceLinePtr line = invoice->GetInvoiceLines()->GetAt(1);
        EXPECT_EQ(line->GetItem()->GetBatches()->GetAt(0)->IsFilled(), 1);
        EXPECT_EQ(line->GetClassifiedTaxCategory()->GetLocalReverseCharge()->IsFilled(), 1);
        EXPECT_EQ(BankDetailOf(invoice.Ptr())->GetBankAccount()->IsFilled(), 1);
        EXPECT_EQ(invoice->GetDelivery()->IsFilled(), 1);
        EXPECT_EQ(invoice->GetTaxTotal()->GetSubTotals()->GetAt(0)->GetTaxCategory()->IsFilled(), 1);
        EXPECT_EQ(invoice->WriteInstance(), 1);
        EXPECT_EQ(factory->m_lstWritten.front(), IsDocTypes::Invoice);

        // Money survives exactly: 28 significant digits, no binary rounding.
        EXPECT_EQ(Text(line->GetUnitPrice()), "1000000000000.0001");
        EXPECT_EQ(Text(line->GetLineExtensionAmount()->GetLocalAmount()), "333000000000.0000333");
        EXPECT_EQ(Text(invoice->GetCurrRate()), "25.125");

        EXPECT_EQ(invoice->Validate(&errors), 1);
        EXPECT_EQ(errors.GetSize(), 0);
        EXPECT_EQ(invoice->IsValid(), 1);

        // Every failing line is reported under its own path, never thrown.
        factory->m_setFailing = {IsDocTypes::InvoiceLine};
        EXPECT_EQ(invoice->Validate(&errors), 0);
        // The same list served the earlier checks, which added nothing, so these two entries come
        // from the two lines alone.
        ASSERT_EQ(errors.GetSize(), 2);
        EXPECT_EQ(errors[0].m_strMessage, "InvoiceLines[0]");
        EXPECT_EQ(errors[1].m_strMessage, "InvoiceLines[1]");
        EXPECT_EQ(errors[1].m_iErrorCode, 206);
        EXPECT_EQ(invoice->IsValid(), 0);
        // The copy made next shares this factory, so the failure must be switched off before the
        // copy's own Validate is expected to return 1.
        factory->m_setFailing.clear();

        // The copy has the same values and its own parts throughout.
        CsIsDocInvoicePtr copy(kind.copy(*invoice));
        EXPECT_EQ(copy->GetInvoiceDocumentType(), kind.documentType);
        EXPECT_EQ(copy->GetId(), "FV-2026-0001");
        EXPECT_EQ(copy->GetIssueDate(), invoice->GetIssueDate());
        EXPECT_EQ(Text(copy->GetCurrRate()), "25.125");
        EXPECT_EQ(copy->GetFillerFactory().Ptr(), invoice->GetFillerFactory().Ptr());
        ASSERT_EQ(copy->GetInvoiceLines()->GetCount(), 2);
        CsInvoiceLinePtr copiedLine = copy->GetInvoiceLines()->GetAt(1);
        EXPECT_NE(copiedLine.Ptr(), line.Ptr());
        // Parents have to be set anew at each level of the copy. A line still naming the source as
        // its parent would lead to the wrong document, and the source is released further down.
        EXPECT_EQ(ParentOf(copiedLine.Ptr()), copy.Ptr());
        EXPECT_EQ(ParentOf(copiedLine->GetItem().Ptr()), copiedLine.Ptr());
        EXPECT_EQ(Text(copiedLine->GetUnitPrice()), "1000000000000.0001");
        EXPECT_EQ(copiedLine->GetItem()->GetDescription(), line->GetItem()->GetDescription());

        // Each change lands in a different branch of the copy: nested lists, amounts, the payment
        // detail, a supplement, a deposit and the parties. An object shared by mistake would show
        // up as a changed value in the source checks that follow.
        copiedLine->GetItem()->SetDescription("Jiné zboží");
        copiedLine->GetItem()->GetBatches()->GetAt(0)->SetBatchNo("B-8");
        copy->GetTaxTotal()->GetSubTotals()->GetAt(0)->GetTaxableAmount()->SetLocalAmount(Dec("1"));
        copy->GetLegalMonetaryTotal()->GetPayableAmount()->SetLocalAmount(Dec("2"));
        BankDetailOf(copy.Ptr())->SetVariableSymbol("99");
        BankDetailOf(copy.Ptr())->GetBankAccount()->SetIBAN("SK0000");
        copy->GetSupplementList()->GetAt(0)->SetFileName("jiny.pdf");
        copy->GetTaxedDeposits()->GetAt(0)->GetClassifiedTaxCategory()->SetPercent(Dec("12"));
        copy->GetDelivery()->SetName("Sklad Ostrava");
        copy->GetSupplier()->GetAccountingParty()->SetName("Jiný dodavatel");
        // The default handle brings a new, empty order reference, so the copy's list grows while
        // the source's must still count 1.
        copy->GetOrderReferences()->Add(CsOrderRefPtr());
        copy->SetId("FV-2026-0002");

        EXPECT_EQ(invoice->GetId(), "FV-2026-0001");
        EXPECT_EQ(line->GetItem()->GetDescription(), "Šroub M8 pozinkovaný");
        EXPECT_EQ(line->GetItem()->GetBatches()->GetAt(0)->GetBatchNo(), "B-7");
        EXPECT_EQ(Text(invoice->GetTaxTotal()->GetSubTotals()->GetAt(0)->GetTaxableAmount()->GetLocalAmount()), "31.5");
        EXPECT_EQ(Text(invoice->GetLegalMonetaryTotal()->GetPayableAmount()->GetLocalAmount()), "38.12");
        EXPECT_EQ(BankDetailOf(invoice.Ptr())->GetVariableSymbol(), "20260001");
        EXPECT_EQ(BankDetailOf(invoice.Ptr())->GetBankAccount()->GetIBAN(), "CZ6508000000192000145399");
        EXPECT_EQ(ParentOf(BankDetailOf(copy.Ptr())), copy->GetPaymentMeans()->GetPayments()->GetAt(0).Ptr());
        EXPECT_EQ(invoice->GetSupplementList()->GetAt(0)->GetFileName(), "dodaci-list.pdf");
        EXPECT_EQ(Text(invoice->GetTaxedDeposits()->GetAt(0)->GetClassifiedTaxCategory()->GetPercent()), "21");
        EXPECT_EQ(invoice->GetDelivery()->GetName(), "Sklad Brno");
        EXPECT_EQ(invoice->GetSupplier()->GetAccountingParty()->GetName(), "Dodavatel s.r.o.");
        EXPECT_EQ(invoice->GetOrderReferences()->GetCount(), 1);
        EXPECT_EQ(ParentOf(line.Ptr()), invoice.Ptr());

        // The copy outlives its source and still reaches its own document and factory.
        invoice = CsIsDocInvoicePtr();
        // The null pointer is needed here, because a default CsInvoiceLinePtr would create a new
        // line instead of being empty.
        line = CsInvoiceLinePtr(nullptr);
        EXPECT_EQ(copiedLine->GetItem()->GetBatches()->GetAt(0)->HasFillerFactory(), 1);
        EXPECT_EQ(copy->Validate(&errors), 1);
    }
}

TEST(CsIsDocInvoiceTest, InvoiceTypesAndConstants)
{
    struct Case
    {
        int value;
        int expected;
    };
    // The cases sit at the edges of the accepted range: 0, 1 and 6 come back unchanged, while 7,
    // -1 and 100 give -1. So 0 is accepted although none of the six document classes uses it.
    const Case cases[] = {{0, 0}, {1, 1}, {6, 6}, {7, -1}, {-1, -1}, {100, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsDocInvoiceTypes::GetInvoiceType(c.value), c.expected);
    }
    // Compared with the URI constant plus its prefix, not with a literal, so the test fails if the
    // selection text and the URI drift apart.
    EXPECT_EQ(CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE,
              "xmlns:inv=" + CsQvnISDOCConstants::ISDOC_INVOICE_NAMESPACE_URI);
    EXPECT_EQ(CsQvnISDOCConstants::ISDOC_INVOICE_NAMESPACE_URI_6, "http://isdoc.cz/namespace/2013");
    EXPECT_EQ(CsQvnISDOCConstants::ISDOC_MANIFEST_SELECTION_NAMESPACE,
              "xmlns:m=" + CsQvnISDOCConstants::ISDOC_MANIFEST_NAMESPACE_URI);
    EXPECT_EQ(CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION, "isdocx");
}

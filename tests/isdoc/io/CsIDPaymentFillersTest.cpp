// SPDX-License-Identifier: MIT
#include "IsDocFillerMakers.h"
#include "IsDocIoTestSupport.h"
#include "isdoc/model/CsBankAccounts.h"
#include "isdoc/model/CsIDBankAccount.h"
#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "isdoc/model/CsIDPayment.h"
#include "isdoc/model/CsIDPaymentMeans.h"
#include "isdoc/model/CsPayments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Checks how payment means, their payments, payment details and alternate bank accounts are read
// from XML and written back. PaymentDocument loads the payment means of an invoice and writes the
// same objects into a new document. RoundTrip does both steps, while Write can be called again
// after a test has changed the model. Tests compare the text with what the version should give,
// then look at the model, which still holds the values read. The last test takes its input from a
// sample file and does not write.
struct PaymentDocument : IoTestDocument
{
    explicit PaymentDocument(const CsISDOCVersion& version) : IoTestDocument(version)
    {
        // Set before any load, since the payment means are loaded and written without being handed
        // a filler.
        m_pFactory->m_Maker = MakeEveryFiller;
    }

    CsPaymentMeansPtr Means() { return m_pInvoice->GetPaymentMeans(); }

    // Reads the payment means from an invoice holding fragment, writes them into a new invoice and gives
    // that invoice's text.
    std::string RoundTrip(const std::string& fragment)
    {
        // The namespace follows the factory's version, so a fragment needs no namespace of its own
        // for the reader to find its elements.
        BeginRead(std::string("<Invoice xmlns='") + IsdocNamespace(m_pFactory->GetDocumentVersion()) + "'>" + fragment +
                  "</Invoice>");
        // Loading reports 1 even when the invoice has no PaymentMeans. Whether something was read
        // has to be asked of IsFilled.
        EXPECT_EQ(1, Means()->LoadInstance());
        return Write();
    }

    std::string Write()
    {
        // Each call begins a fresh document, so a second Write does not add to the text of the
        // first.
        BeginWrite();
        EXPECT_EQ(1, Means()->WriteInstance());
        return XmlText(m_pFactory->m_pSource);
    }
};

// Used for both the input and the expected output of the bank case. The elements must therefore
// stand in the order in which the writer puts them.
const char* const kBankDetails = "<Details><PaymentDueDate>2024-04-15</PaymentDueDate><ID>123456789</ID>"
                                 "<BankCode>0100</BankCode><Name>KB</Name><IBAN>CZ65</IBAN><BIC>KOMBCZPP</BIC>"
                                 "<VariableSymbol>2024001</VariableSymbol></Details>";
} // namespace

TEST(CsIDPaymentFillerTest, DetailKindsRoundTrip)
{
    struct PaymentCase
    {
        const char* name;
        const char* payment;
        int type; // -1: no detail written
        const char* out;
    };
    // Kinds are numbered as GetPaymentType gives them: 0 for cash, 1 for a bank transfer. The nil
    // amount is treated like an absent one and comes back as an empty element, while the code next
    // to it is kept.
    const PaymentCase cases[] = {
        {"bank transfer", "<PaidAmount>1210.5</PaidAmount><PaymentMeansCode>42</PaymentMeansCode>", 1,
         "<PaidAmount>1210.5</PaidAmount><PaymentMeansCode>42</PaymentMeansCode>"},
        {"cash",
         "<PaidAmount>100</PaidAmount><PaymentMeansCode>10</PaymentMeansCode><Details><DocumentID>P1</DocumentID>"
         "<IssueDate>2024-04-01</IssueDate></Details>",
         0,
         "<PaidAmount>100</PaidAmount><PaymentMeansCode>10</PaymentMeansCode><Details><DocumentID>P1</DocumentID>"
         "<IssueDate>2024-04-01</IssueDate></Details>"},
        {"no details", "<PaidAmount>5</PaidAmount><PaymentMeansCode>20</PaymentMeansCode>", -1,
         "<PaidAmount>5</PaidAmount><PaymentMeansCode>20</PaymentMeansCode>"},
        // Missing required values are not invented as 0: they come back empty for the schema check.
        {"missing amount and code", "", -1, "<PaidAmount/><PaymentMeansCode/>"},
        {"nil amount",
         "<PaidAmount xsi:nil='true' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'/>"
         "<PaymentMeansCode>42</PaymentMeansCode>",
         -1, "<PaidAmount/><PaymentMeansCode>42</PaymentMeansCode>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PaymentDocument doc(CsISDOCVersion(6, 0, 2));
        std::string in = c.payment;
        std::string out = c.out;
        // Only the bank case gets the shared details. The cash case carries its own, and the cases
        // with -1 must be read without any.
        if (c.type == 1)
        {
            in += kBankDetails;
            out += kBankDetails;
        }
        const std::string written = doc.RoundTrip("<PaymentMeans><Payment>" + in + "</Payment></PaymentMeans>");
        EXPECT_EQ("<Invoice><PaymentMeans><Payment>" + out + "</Payment></PaymentMeans></Invoice>", written);
        CsPaymentsPtr payments = doc.Means()->GetPayments();
        // An empty Payment element still counts as one payment, so this holds for the case without
        // amount and code too.
        ASSERT_EQ(1, payments->GetCount());
        CsPaymentPtr payment = payments->GetAt(0);
        CsPaymentDetailPtr detail = payment->GetPaymentDetail();
        // The detail object exists in every case, even without Details in the source; the checks
        // below rely on that and tell the cases apart by IsFilled.
        ASSERT_NE(nullptr, detail.Ptr());
        if (c.type >= 0)
        {
            EXPECT_EQ(c.type, static_cast<int>(detail->GetPaymentType()));
            EXPECT_EQ(1, detail->IsFilled());
        }
        else
        {
            // Without "Details" the payment holds an unfilled bank transfer.
            EXPECT_EQ(1, static_cast<int>(detail->GetPaymentType()));
            EXPECT_EQ(0, detail->IsFilled());
        }
    }
}

TEST(CsIDPaymentFillerTest, CodeFiftyIsKeptWhereTheVersionListsIt)
{
    struct CodeCase
    {
        CsISDOCVersion version;
        int code;
        const char* written;
    };
    // The change for code 50 lies between 5.2.2 and 5.2.3: the first writes 10 in its place, the
    // second keeps 50. This makes the third part of the version count. Codes 42 and 31 show that
    // other codes pass through unchanged, even in 5.1.
    const CodeCase cases[] = {
        {CsISDOCVersion(5, 1, 0), 50, "10"}, {CsISDOCVersion(5, 2, 2), 50, "10"}, {CsISDOCVersion(5, 2, 3), 50, "50"},
        {CsISDOCVersion(5, 3, 0), 50, "50"}, {CsISDOCVersion(6, 0, 2), 50, "50"}, {CsISDOCVersion(5, 1, 0), 42, "42"},
        {CsISDOCVersion(6, 0, 1), 31, "31"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.version.ToString().GetString()) + " code " + std::to_string(c.code));
        PaymentDocument doc(c.version);
        const std::string written =
            doc.RoundTrip("<PaymentMeans><Payment><PaidAmount>1</PaidAmount><PaymentMeansCode>" +
                          std::to_string(c.code) + "</PaymentMeansCode></Payment></PaymentMeans>");
        // The tags are part of the search, so the paid amount of 1 or a longer code cannot match
        // by accident.
        EXPECT_NE(std::string::npos,
                  written.find(std::string("<PaymentMeansCode>") + c.written + "</PaymentMeansCode>"))
            << written;
        // The model keeps the code as read.
        EXPECT_EQ(c.code, static_cast<int>(doc.Means()->GetPayments()->GetAt(0)->GetPaymentMeansCode()));
    }
    // Called without objects, the adjustment must not fail and gives 10, the same code that
    // replaces 50 in older versions.
    EXPECT_EQ(10, CsIDPaymentFiller::AdjustPaymentMeansCodeForVersion(nullptr, nullptr));
}

TEST(CsIDBankPaymentDetailFillerTest, OptionalValuesLeftOutRequiredOnesKept)
{
    PaymentDocument doc(CsISDOCVersion(6, 0, 2));
    // The due date is not a date at all, yet RoundTrip still expects loading and writing to report
    // 1: a bad optional value is dropped and does not make the payment fail.
    const std::string written =
        doc.RoundTrip("<PaymentMeans><Payment><PaidAmount>1</PaidAmount><PaymentMeansCode>42</PaymentMeansCode>"
                      "<Details><PaymentDueDate>bad</PaymentDueDate><ID>1</ID><BankCode/><Name/><IBAN/><BIC/>"
                      "<VariableSymbol/><SpecificSymbol>7</SpecificSymbol></Details></Payment></PaymentMeans>");
    // An unusable due date and empty symbols are left out; empty account fields are kept as elements.
    EXPECT_NE(std::string::npos,
              written.find("<Details><ID>1</ID><BankCode/><Name/><IBAN/><BIC/><SpecificSymbol>7</SpecificSymbol>"
                           "</Details>"))
        << written;
}

TEST(CsIDPaymentMeansFillerTest, ListsKeepTheirOrderAndUnfilledAccountsAreLeftOut)
{
    PaymentDocument doc(CsISDOCVersion(6, 0, 2));
    // The amounts 1, 2 and 3 and the account IDs A and B make each entry distinct, so comparing
    // the whole text also proves the order. The accounts have empty names and codes but are
    // filled, and so they are written.
    const std::string in = "<PaymentMeans>"
                           "<Payment><PaidAmount>1</PaidAmount><PaymentMeansCode>10</PaymentMeansCode></Payment>"
                           "<Payment><PaidAmount>2</PaidAmount><PaymentMeansCode>20</PaymentMeansCode></Payment>"
                           "<Payment><PaidAmount>3</PaidAmount><PaymentMeansCode>42</PaymentMeansCode></Payment>"
                           "<AlternateBankAccounts><AlternateBankAccount><ID>A</ID><BankCode>1</BankCode><Name/>"
                           "<IBAN/><BIC/></AlternateBankAccount><AlternateBankAccount><ID>B</ID><BankCode>2</BankCode>"
                           "<Name/><IBAN/><BIC/></AlternateBankAccount></AlternateBankAccounts></PaymentMeans>";
    EXPECT_EQ("<Invoice>" + in + "</Invoice>", doc.RoundTrip(in));
    ASSERT_EQ(3, doc.Means()->GetPayments()->GetCount());
    EXPECT_STREQ("3", doc.Means()->GetPayments()->GetAt(2)->GetAmount().ToString(1033).GetString());

    // An account changed after reading is unfilled: it is left out, its container stays.
    CsBankAccountsPtr accounts = doc.Means()->GetAlternateBankAccounts();
    // Setting a name clears the filled state that loading gave the account. Code that changes an
    // account has to mark it as filled again if it is to be written.
    accounts->GetAt(0)->SetName("changed");
    accounts->GetAt(1)->SetName("changed");
    const std::string written = doc.Write();
    // The self-closing container shows both things at once: the two accounts are gone and the
    // element around them is still written.
    EXPECT_NE(std::string::npos, written.find("<AlternateBankAccounts/>")) << written;

    // No "PaymentMeans" in the source: nothing read, nothing written.
    PaymentDocument empty(CsISDOCVersion(5, 2, 0));
    EXPECT_EQ("<Invoice/>", empty.RoundTrip("<Note/>"));
    EXPECT_EQ(0, empty.Means()->IsFilled());
}

// The payment of a real 6.0.1 sample reads the values it holds.
TEST(CsIDPaymentMeansFillerTest, SamplePayment)
{
    std::ifstream file(std::string(VELMORA_SHARED_DIR) + "/isdoc/samples/dsig-demo_priklad.isdoc");
    ASSERT_TRUE(file.good());
    std::stringstream content;
    content << file.rdbuf();
    PaymentDocument doc(CsISDOCVersion(6, 0, 1));
    CsXmlDocPtr source = doc.BeginRead(content.str());
    ASSERT_EQ(1, doc.Means()->LoadInstance());
    CsPaymentsPtr payments = doc.Means()->GetPayments();
    // The expected count comes from the source by XPath, so payments the reader skipped or read
    // twice would show.
    ASSERT_EQ(source->SelectNodes("//inv:PaymentMeans/inv:Payment").GetCount(), payments->GetCount());
    // Two empty lists would be equal as well, and GetAt(0) below needs at least one payment.
    ASSERT_GT(payments->GetCount(), 0);
    CsPaymentPtr first = payments->GetAt(0);
    EXPECT_EQ(source->GetInt("//inv:PaymentMeans/inv:Payment[1]/inv:PaymentMeansCode").GetValue(),
              static_cast<int>(first->GetPaymentMeansCode()));
    // The source text is parsed and formatted in the same way as the model's amount, so a
    // different spelling of the same number, such as trailing zeros, need not matter.
    Decimal expected;
    expected.Parse(source->GetText("//inv:PaymentMeans/inv:Payment[1]/inv:PaidAmount").GetValue());
    EXPECT_STREQ(expected.ToString(1033).GetString(), first->GetAmount().ToString(1033).GetString());
    // The cast gives null for any other kind of detail, so the assertion after it checks that the
    // first payment is a cash payment before its fields are used.
    auto* cash = dynamic_cast<CsIDCashPaymentDetail*>(first->GetPaymentDetail().Ptr());
    ASSERT_NE(nullptr, cash);
    EXPECT_STREQ("PP-455123/2011", cash->GetDocumentId().GetString());
    EXPECT_EQ(27, cash->GetDate().GetDay());
    // The second payment is the bank transfer. The count is checked first because the test is
    // about to read index 1.
    ASSERT_GT(payments->GetCount(), 1);
    auto* bank = dynamic_cast<CsIDBankPaymentDetail*>(payments->GetAt(1)->GetPaymentDetail().Ptr());
    ASSERT_NE(nullptr, bank);
    // The account number sits in a bank account object inside the detail and not in the detail
    // itself. This value and the days 27 and 13 are fixed here, so they must be changed along with
    // the sample.
    EXPECT_STREQ("1234567890", bank->GetBankAccount()->GetId().GetString());
    EXPECT_EQ(13, bank->GetDate().GetDay());
}

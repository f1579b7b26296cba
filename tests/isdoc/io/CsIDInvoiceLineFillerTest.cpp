// SPDX-License-Identifier: MIT
#include "IsDocFillerTestSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsBatches.h"
#include "isdoc/model/CsIDBatch.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDItem.h"
#include "isdoc/model/CsInvoiceLines.h"

#include <gtest/gtest.h>

using namespace filler_test;

namespace
{
// Checks that invoice lines survive a trip from XML into the model and back out through their
// fillers, and that the currency rule reports the right paths. ReadAndWrite makes the trip: it
// loads one line from text, writes the same object into a second document and returns both, so a
// test can check the model and the new XML separately. The validation test builds its lines in
// code and reads no XML. This string holds the amounts put into each line that is read, and its
// figures agree: 10 plus 2.1 is 12.1, and 5 with 21 percent added is 6.05.
const std::string kRequired = "<LineExtensionAmount>10</LineExtensionAmount>"
                              "<LineExtensionAmountTaxInclusive>12.1</LineExtensionAmountTaxInclusive>"
                              "<LineExtensionTaxAmount>2.1</LineExtensionTaxAmount><UnitPrice>5</UnitPrice>"
                              "<UnitPriceTaxInclusive>6.05</UnitPriceTaxInclusive>"
                              "<ClassifiedTaxCategory><Percent>21</Percent><VATCalculationMethod>0"
                              "</VATCalculationMethod></ClassifiedTaxCategory>";

// Keeps the two results of a trip apart: the line the reader filled, and the element the writer
// made from it. Both are used after the fixture inside ReadAndWrite is gone.
struct LineRun
{
    CsInvoiceLinePtr line;
    CsXmlNodePtr written;
};

// Reads one "InvoiceLine" with the children given and writes it under a new "InvoiceLines".
LineRun ReadAndWrite(Step step, const std::string& children)
{
    FillerFixture f(step);
    CsXmlNodePtr root = f.Read("<InvoiceLines><InvoiceLine>" + children + "</InvoiceLine></InvoiceLines>");
    // The line pointer starts empty because Add fills it in; nothing can be called on run.line
    // before that.
    LineRun run{CsInvoiceLinePtr(), CsXmlNodePtr()};
    f.m_hInvoice->GetInvoiceLines()->Add(run.line);
    CsIsDocFillerPtr reader = run.line->GetInstanceFiller();
    // A filler works from its current node. For reading, that node has to be the InvoiceLine
    // element itself.
    FillerFixture::Xml(reader)->SetCurrentNode(root->SelectNode("inv:InvoiceLines/inv:InvoiceLine"));
    // EXPECT and not ASSERT: the fatal GoogleTest macros return without a value, so they do not
    // compile in a function that returns a LineRun.
    EXPECT_EQ(1, run.line->LoadInstance(reader));
    CsXmlNodePtr out = f.Write();
    CsIsDocFillerPtr writer = run.line->GetInstanceFiller();
    // For writing, the current node is the parent. WriteInstance adds its own InvoiceLine below
    // it, so the lookup that follows starts from out, and it needs no inv prefix.
    FillerFixture::Xml(writer)->SetCurrentNode(out);
    run.line->WriteInstance(writer);
    run.written = out->SelectNode("InvoiceLine");
    return run;
}
} // namespace

TEST(CsIDInvoiceLineFiller, WritesTheLineBackInSchemaOrderWithWhatWasRead)
{
    struct Case
    {
        const char* name;
        Step step;
        std::string children;
        std::string written;
        std::string quantity;
    };
    // The part that all cases share, in the order the writer must keep. ID and the quantity come
    // before it, the notes and Item after it.
    const std::string tail = "LineExtensionAmount,LineExtensionAmountTaxInclusive,LineExtensionTaxAmount,UnitPrice,"
                             "UnitPriceTaxInclusive,ClassifiedTaxCategory";
    // Only the first case has an Item in its input, yet all of them expect one at the end: the
    // writer puts out the element even when none was read.
    const Case cases[] = {
        {"quantity with unit", Step::V601,
         "<ID>1</ID><InvoicedQuantity unitCode=\"ks\">2</InvoicedQuantity>" + kRequired + "<Item/>",
         "ID,InvoicedQuantity," + tail + ",Item", "2"},
        // An optional quantity that was absent is not invented as 0.
        {"no quantity", Step::V601, "<ID>1</ID>" + kRequired, "ID," + tail + ",Item", "<none>"},
        {"nil quantity", Step::V601, "<ID>1</ID><InvoicedQuantity xsi:nil=\"true\"/>" + kRequired,
         "ID," + tail + ",Item", "<none>"},
        {"5.2 drops VATNote", Step::V52, "<ID>1</ID>" + kRequired + "<Note>n</Note><VATNote>v</VATNote>",
         "ID," + tail + ",Note,Item", "<none>"},
        {"5.3 keeps VATNote", Step::V53, "<ID>1</ID>" + kRequired + "<Note>n</Note><VATNote>v</VATNote>",
         "ID," + tail + ",Note,VATNote,Item", "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LineRun run = ReadAndWrite(c.step, c.children);
        // ASSERT leaves the whole test, so a line that was not written stops the loop here, before
        // ChildNames is given a null node.
        ASSERT_TRUE(run.written.Ptr());
        EXPECT_EQ(c.written, ChildNames(run.written));
        EXPECT_EQ(c.quantity, TextAt(run.written, "InvoicedQuantity"));
        EXPECT_EQ("6.05", TextAt(run.written, "UnitPriceTaxInclusive"));
    }
}

TEST(CsIDInvoiceLineFiller, UnitCodeIsWrittenOnlyWithAQuantityAndAText)
{
    LineRun withUnit =
        ReadAndWrite(Step::V601, "<ID>1</ID><InvoicedQuantity unitCode=\"ks\">2</InvoicedQuantity>" + kRequired);
    EXPECT_EQ("ks", TextAt(withUnit.written, "InvoicedQuantity/@unitCode"));
    // The same quantity without the attribute: unitCode must then be left out altogether, not
    // written empty.
    LineRun withoutUnit = ReadAndWrite(Step::V601, "<ID>1</ID><InvoicedQuantity>2</InvoicedQuantity>" + kRequired);
    EXPECT_EQ("<none>", TextAt(withoutUnit.written, "InvoicedQuantity/@unitCode"));
}

TEST(CsIDInvoiceItemFiller, ItemWithIdentificationsAndBatchesRoundTrips)
{
    // The batches differ in their optional parts: the first has an expiration date, the second has
    // neither date nor note and two empty elements, the third has a note.
    LineRun run = ReadAndWrite(
        Step::V601, "<ID>1</ID>" + kRequired +
                        "<Item><Description>Šroub M8</Description><SellersItemIdentification><ID>S-1</ID>"
                        "</SellersItemIdentification><StoreBatches>"
                        "<StoreBatch><Name>A</Name><ExpirationDate>2025-03-05</ExpirationDate><Quantity>1"
                        "</Quantity><BatchOrSerialNumber>1</BatchOrSerialNumber></StoreBatch>"
                        "<StoreBatch><Name/><Quantity>2</Quantity><BatchOrSerialNumber/></StoreBatch>"
                        "<StoreBatch><Name>C</Name><Note>x</Note><Quantity>3</Quantity><BatchOrSerialNumber>3"
                        "</BatchOrSerialNumber></StoreBatch></StoreBatches></Item>");
    CsItemPtr item = run.line->GetItem();
    EXPECT_STREQ("Šroub M8", item->GetDescription().GetString());
    ASSERT_EQ(3, item->GetBatches()->GetCount());
    // GetAt counts from 0 and XPath positions count from 1, so batch C is GetAt(2) here and
    // StoreBatch[3] below.
    EXPECT_STREQ("C", item->GetBatches()->GetAt(2)->GetName().GetString());
    CsXmlNodePtr written = run.written->SelectNode("Item");
    EXPECT_EQ("Description,SellersItemIdentification,StoreBatches", ChildNames(written));
    EXPECT_EQ("S-1", TextAt(written, "SellersItemIdentification/ID"));
    EXPECT_EQ("Name,ExpirationDate,Quantity,BatchOrSerialNumber",
              ChildNames(written->SelectNode("StoreBatches/StoreBatch")));
    EXPECT_EQ("2025-03-05", TextAt(written, "StoreBatches/StoreBatch/ExpirationDate"));
    // The empty Name and BatchOrSerialNumber come back as elements, while the date and the note
    // that were not in the input stay out.
    EXPECT_EQ("Name,Quantity,BatchOrSerialNumber", ChildNames(written->SelectNode("StoreBatches/StoreBatch[2]")));
    EXPECT_EQ("Name,Note,Quantity,BatchOrSerialNumber", ChildNames(written->SelectNode("StoreBatches/StoreBatch[3]")));
}

TEST(CsIDInvoiceLineFiller, RuleChecksBothAmountsUnderTheLinePath)
{
    FillerFixture f(Step::V601);
    f.m_hInvoice->SetForeignCurrencyCode("EUR");
    for (int i = 0; i < 3; ++i)
    {
        CsInvoiceLinePtr line;
        f.m_hInvoice->GetInvoiceLines()->Add(line);
        line->GetLineExtensionAmount()->SetFilled();
        // Only the middle line gets a foreign amount with tax, and no line gets a foreign amount
        // without tax. With a foreign currency code on the invoice that makes 2 + 1 + 2 = 5
        // errors.
        line->GetLineExtensionTaxIncl()->SetIsForeignCurrency(i == 1 ? 1 : 0);
        line->GetLineExtensionTaxIncl()->SetFilled();
    }
    CsIsDocValidationErrors errors;
    EXPECT_EQ(0, f.m_hInvoice->GetInvoiceLines()->Validate("//Invoice/InvoiceLines", f.m_hInvoice.Ptr(), &errors));
    // Every failing line is reported, with both of its amounts.
    ASSERT_EQ(5, errors.GetSize());
    EXPECT_STREQ("//Invoice/InvoiceLines[0]/InvoiceLine/LineExtensionAmountCurr", errors[0].m_strMessage.GetString());
    EXPECT_STREQ("//Invoice/InvoiceLines[0]/InvoiceLine/LineExtensionAmountTaxInclusiveCurr",
                 errors[1].m_strMessage.GetString());
    EXPECT_STREQ("//Invoice/InvoiceLines[1]/InvoiceLine/LineExtensionAmountCurr", errors[2].m_strMessage.GetString());
    // The middle line adds a single error, at index 2, so the last line owns indexes 3 and 4.
    EXPECT_STREQ("//Invoice/InvoiceLines[2]/InvoiceLine/LineExtensionAmountTaxInclusiveCurr",
                 errors[4].m_strMessage.GetString());
}

// Optional elements are found wherever they stand among the children and whatever else the line holds.
TEST(CsIDInvoiceLineFiller, OptionalElementsAreReadInAnyPlace)
{
    const std::string item = "<Item><Description>d</Description></Item>";
    const std::string curr = "<LineExtensionAmountCurr>4</LineExtensionAmountCurr>";
    struct Case
    {
        const char* name;
        std::string children;
        const char* description;
        int foreign;
    };
    const Case cases[] = {
        {"item and Curr last", "<ID>1</ID>" + kRequired + item + curr, "d", 1},
        {"item and Curr first", "<ID>1</ID>" + curr + item + kRequired, "d", 1},
        {"an element of another namespace", "<x:Extra xmlns:x=\"urn:x\"/>" + kRequired + item + curr, "d", 1},
        {"a repeated element", "<ID>1</ID><ID>2</ID>" + kRequired + item + curr, "d", 1},
        {"no item, no Curr", "<ID>1</ID>" + kRequired, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LineRun run = ReadAndWrite(Step::V601, c.children);
        EXPECT_EQ(c.description, std::string(run.line->GetItem()->GetDescription().GetString()));
        EXPECT_EQ(c.foreign, run.line->GetLineExtensionAmount()->IsForeignCurrency());
        // No case holds a Curr element for the amount with tax, so finding the one for the other
        // amount must not mark this one as foreign.
        EXPECT_EQ(0, run.line->GetLineExtensionTaxIncl()->IsForeignCurrency());
        // The base amount stays 10 although Curr holds 4; mixing up the two elements would show
        // here.
        EXPECT_EQ("10", TextAt(run.written, "LineExtensionAmount"));
        // The references a line does not have are still there to be filled in.
        EXPECT_EQ(0, run.line->GetOrderReference()->IsFilled());
    }
}

// SPDX-License-Identifier: MIT
#include "IsDocFillerTestSupport.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDLocalReverseCharge.h"
#include "isdoc/model/CsInvoiceLines.h"

#include <gtest/gtest.h>

using namespace filler_test;

namespace
{
// Reads a "ClassifiedTaxCategory" holding inner into a line's category and writes it under a new root.
struct CategoryRun
{
    // The fixture is local to ReadAndWrite and gone once that returns, so the tests reach
    // everything they check through these fields.
    CsClassifiedTaxCategoryPtr category;
    CsXmlNodePtr written;
    int readResult;
};

// One round trip in the given version, with a new fixture for each call. The line joins the
// invoice before its category is used, so the category has a document above it when its filler is
// asked for.
CategoryRun ReadAndWrite(Step step, const std::string& inner)
{
    FillerFixture f(step);
    CsInvoiceLinePtr line;
    f.m_hInvoice->GetInvoiceLines()->Add(line);
    CategoryRun run{line->GetClassifiedTaxCategory(), CsXmlNodePtr(), 0};
    CsXmlNodePtr root = f.Read("<ClassifiedTaxCategory>" + inner + "</ClassifiedTaxCategory>");
    CsIsDocFillerPtr reader = run.category->GetInstanceFiller();
    // Reading starts at the category element itself. Writing below starts at the parent instead,
    // because there the filler creates the element.
    FillerFixture::Xml(reader)->SetCurrentNode(root->SelectNode("inv:ClassifiedTaxCategory"));
    run.readResult = run.category->LoadInstance(reader);
    CsXmlNodePtr out = f.Write();
    CsIsDocFillerPtr writer = run.category->GetInstanceFiller();
    FillerFixture::Xml(writer)->SetCurrentNode(out);
    run.category->WriteInstance(writer);
    // Looked up by its plain name, without the inv: prefix used for reading.
    run.written = out->SelectNode("ClassifiedTaxCategory");
    return run;
}
} // namespace

TEST(CsIDClassifiedTaxCategoryFiller, EachVersionReadsAndWritesItsRows)
{
    const std::string reverseCharge = "<LocalReverseCharge><LocalReverseChargeCode>4</LocalReverseChargeCode>"
                                      "<LocalReverseChargeQuantity unitCode=\"kg\">2.5</LocalReverseChargeQuantity>"
                                      "</LocalReverseCharge>";
    // Holds the rows of all the tested versions, so any difference in the result comes from the
    // version and not from the input. The capital TRUE also checks that case does not matter.
    const std::string full = "<Percent>21</Percent><VATCalculationMethod>1</VATCalculationMethod>"
                             "<VATApplicable>TRUE</VATApplicable>" +
                             reverseCharge;
    struct Case
    {
        const char* name;
        Step step;
        std::string inner;
        // Expected child names after writing; a row the version does not know is missing here even
        // though it was in the input.
        std::string children;
        std::string percent;
        int vatApplicable;
        int reverseChargeFilled;
    };
    // For the same full input, 5.2 keeps two rows, 5.3 three, and 5.3.1 and 6.0.1 all four. A
    // reverse charge that was not read is not written, so the last case stops at VATApplicable
    // even in 5.3.1.
    const Case cases[] = {
        {"5.2 ignores the later rows", Step::V52, full, "Percent,VATCalculationMethod", "21", 0, 0},
        {"5.3 adds VATApplicable", Step::V53, full, "Percent,VATCalculationMethod,VATApplicable", "21", 1, 0},
        {"5.3.1 keeps the reverse charge", Step::V531, full,
         "Percent,VATCalculationMethod,VATApplicable,LocalReverseCharge", "21", 1, 1},
        {"6.0.1 as 5.3.1", Step::V601, full, "Percent,VATCalculationMethod,VATApplicable,LocalReverseCharge", "21", 1,
         1},
        {"missing VATApplicable is false", Step::V53,
         "<Percent>15</Percent><VATCalculationMethod>0"
         "</VATCalculationMethod>",
         "Percent,VATCalculationMethod,VATApplicable", "15", 0, 0},
        {"yes is not true", Step::V531,
         "<Percent>0</Percent><VATCalculationMethod>0</VATCalculationMethod><VATApplicable>yes</VATApplicable>",
         "Percent,VATCalculationMethod,VATApplicable", "0", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CategoryRun run = ReadAndWrite(c.step, c.inner);
        EXPECT_EQ(1, run.readResult);
        EXPECT_EQ(1, run.category->IsFilled());
        EXPECT_EQ(c.vatApplicable, run.category->IsVATApplicable());
        EXPECT_EQ(c.reverseChargeFilled, run.category->GetLocalReverseCharge()->IsFilled());
        // Stops here if no category was written, since the checks below read from that node.
        ASSERT_TRUE(run.written.Ptr());
        EXPECT_EQ(c.children, ChildNames(run.written));
        EXPECT_EQ(c.percent, TextAt(run.written, "Percent"));
        // The input says TRUE, but the output must be in small letters. Rows with 0 are skipped,
        // as 5.2 writes no such element at all.
        if (c.vatApplicable)
        {
            EXPECT_EQ("true", TextAt(run.written, "VATApplicable"));
        }
    }
}

TEST(CsIDLocalReverseChargeV531Filler, QuantityAndUnitAreWrittenAsRead)
{
    struct Case
    {
        const char* name;
        std::string entry;
        std::string children;
        std::string quantity;
        std::string unitCode;
    };
    // A nil quantity is dropped on writing, like an absent one, while an empty code element is
    // still written.
    const Case cases[] = {
        {"full",
         "<LocalReverseChargeCode>4</LocalReverseChargeCode><LocalReverseChargeQuantity unitCode=\"kg\">"
         "2.5</LocalReverseChargeQuantity>",
         "LocalReverseChargeCode,LocalReverseChargeQuantity", "2.5", "kg"},
        // An optional quantity that was absent stays absent rather than coming back as 0 with an empty unit.
        {"no quantity", "<LocalReverseChargeCode/>", "LocalReverseChargeCode", "<none>", ""},
        {"quantity without unit",
         "<LocalReverseChargeCode>1</LocalReverseChargeCode>"
         "<LocalReverseChargeQuantity>3</LocalReverseChargeQuantity>",
         "LocalReverseChargeCode,LocalReverseChargeQuantity", "3", ""},
        {"nil quantity",
         "<LocalReverseChargeCode>1</LocalReverseChargeCode>"
         "<LocalReverseChargeQuantity xsi:nil=\"true\"/>",
         "LocalReverseChargeCode", "<none>", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Version 5.3.1 is needed because 5.3 ignores the reverse charge. The category around the
        // entry holds only the two rows before it.
        CategoryRun run = ReadAndWrite(Step::V531, "<Percent>21</Percent><VATCalculationMethod>0</VATCalculationMethod>"
                                                   "<LocalReverseCharge>" +
                                                       c.entry + "</LocalReverseCharge>");
        CsXmlNodePtr entry = run.written->SelectNode("LocalReverseCharge");
        ASSERT_TRUE(entry.Ptr());
        EXPECT_EQ(c.children, ChildNames(entry));
        EXPECT_EQ(c.quantity, TextAt(entry, "LocalReverseChargeQuantity"));
        // Taken from the model, not from the written XML, so it can be checked even when there is
        // no quantity element to carry the attribute.
        EXPECT_EQ(c.unitCode, run.category->GetLocalReverseCharge()->GetUnitCode().GetString());
        if (c.quantity != "<none>")
        {
            EXPECT_EQ(c.unitCode, TextAt(entry, "LocalReverseChargeQuantity/@unitCode"));
        }
    }
}

TEST(CsIDClassifiedTaxCategoryFiller, UnfilledCategoryAndEntryWriteNothing)
{
    FillerFixture f(Step::V531);
    CsInvoiceLinePtr line;
    f.m_hInvoice->GetInvoiceLines()->Add(line);
    CsXmlNodePtr out = f.Write();
    // A new category starts unfilled, and writing it must leave the root without children.
    CsIsDocFillerPtr writer = line->GetClassifiedTaxCategory()->GetInstanceFiller();
    FillerFixture::Xml(writer)->SetCurrentNode(out);
    line->GetClassifiedTaxCategory()->WriteInstance(writer);
    EXPECT_EQ("", ChildNames(out));

    // The same writer and root serve again, now that the category is marked as filled. Its values
    // were never set, yet the three plain rows are written; the reverse charge inside is still
    // unfilled and stays out.
    line->GetClassifiedTaxCategory()->SetFilled();
    line->GetClassifiedTaxCategory()->WriteInstance(writer);
    EXPECT_EQ("Percent,VATCalculationMethod,VATApplicable", ChildNames(out->SelectNode("ClassifiedTaxCategory")));
}

// SPDX-License-Identifier: MIT
#include "IoTestSupport.h"
#include "isdoc/io/CsLibraryResources.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Compares the embedded XSD schemas with the published files and then uses them to validate
// invoices. One table drives the first two tests: a row ties a resource number to a version, a
// file path and sample documents, so a new row is picked up by both. ValidateText loads one schema
// into a new document, parses the text and hands back the result with its errors. The last test
// crosses the major versions and names the resource numbers 2020 and 2021 itself.
struct SchemaCase
{
    UINT id;
    const char* version;
    const char* file;
    // File names given to SamplePath; with an empty list only the generated invoices are tried for
    // that version.
    std::vector<const char*> samples;
};

const SchemaCase kSchemas[] = {
    {2003, "5.1", "5.1/isdoc-invoice-5.1.xsd", {}},
    {2010, "5.2", "5.2/isdoc-invoice-5.2.xsd", {"czreg_invoice.isdoc", "acts_as_isdoc_sample_invoice.isdoc"}},
    {2013, "5.2.1", "5.2.1/isdoc-invoice-5.2.1.xsd", {}},
    {2016, "5.2.2", "5.2.2/isdoc-invoice-5.2.2.xsd", {}},
    {2017, "5.2.3", "5.2.3/isdoc-invoice-5.2.3.xsd", {}},
    {2018, "5.3", "5.3/isdoc-invoice-5.3.xsd", {}},
    {2019, "5.3.1", "5.3.1/isdoc-invoice-5.3.1.xsd", {}},
    {2020,
     "6.0.1",
     "6.0.1/isdoc-invoice-6.0.1.xsd",
     {"dsig-demo_priklad.isdoc", "dsig-demo_priklad-podepsany.isdoc", "isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc",
      "isdoc2ubl_example1.isdoc"}},
    {2021, "6.0.2", "6.0.2/isdoc-invoice-6.0.2.xsd", {"isdoc-pdf_test001.isdoc", "isdoc4j_minimal-invoice.isdoc"}},
};

// Validates text against the embedded schema; the errors of the run.
int ValidateText(const std::string& text, UINT id, CsList<CsXmlSchemaValidationException>& errors)
{
    // A new document for each call keeps the schema of one version from staying loaded for the
    // next.
    CsXmlDocPtr doc;
    // The schema has to be there before Load, which validates while it parses and returns 1 for a
    // valid text and 0 for an invalid one.
    doc->AddXsdSchema(CsLibraryResources::LoadResourceText(id, CsLibraryResources::SchemaType));
    const int valid = doc->Load(CString(text), 1);
    // Assigned, not appended, so a caller can pass the same list to one run after another.
    errors = doc->GetLastValidationExceptions();
    return valid;
}
} // namespace

TEST(CsEmbeddedSchemaTest, EverySchemaIsThePublishedFileByteForByte)
{
    for (const SchemaCase& schema : kSchemas)
    {
        SCOPED_TRACE(schema.version);
        // Starts at the opposite of the expected value, so the check below proves that the call
        // set it; the missing number after the loop starts at TRUE for the same reason.
        BOOL found = FALSE;
        const std::vector<BYTE> bytes =
            CsLibraryResources::LoadResourceBytes(schema.id, CsLibraryResources::SchemaType, &found);
        EXPECT_EQ(TRUE, found);
        const std::string published = IoTest::ReadFile(IoTest::SharedPath(std::string("schemas/") + schema.file));
        // Without this stop, an unreadable file and an empty resource would compare as equal.
        ASSERT_FALSE(published.empty());
        EXPECT_EQ(published, std::string(bytes.begin(), bytes.end()));
        // The text form must hold the same bytes too, so loading it may not convert line ends or
        // drop characters.
        EXPECT_EQ(published, CsLibraryResources::LoadResourceText(schema.id, CsLibraryResources::SchemaType).Str());
    }
    BOOL found = TRUE;
    EXPECT_TRUE(CsLibraryResources::LoadResourceBytes(2004, CsLibraryResources::SchemaType, &found).empty());
    EXPECT_EQ(FALSE, found);
    EXPECT_TRUE(CsLibraryResources::LoadResourceText(-1, CsLibraryResources::SchemaType).IsEmpty());
}

TEST(CsEmbeddedSchemaTest, EachSchemaAcceptsItsVersionAndReportsAForbiddenElementOnItsLine)
{
    for (const SchemaCase& schema : kSchemas)
    {
        SCOPED_TRACE(schema.version);
        CsList<CsXmlSchemaValidationException> errors;
        EXPECT_EQ(1, ValidateText(IoTest::MinimalInvoice(schema.version), schema.id, errors));
        EXPECT_EQ(0, errors.GetCount());
        for (const char* sample : schema.samples)
        {
            SCOPED_TRACE(sample);
            EXPECT_EQ(1, ValidateText(IoTest::ReadFile(IoTest::SamplePath(sample)), schema.id, errors));
            EXPECT_EQ(0, errors.GetCount());
        }

        EXPECT_EQ(0, ValidateText(IoTest::InvoiceWithForbiddenElement(schema.version), schema.id, errors));
        ASSERT_EQ(1, errors.GetCount());
        // The forbidden element stands on the line after the ID, hence kIdLine + 1.
        EXPECT_EQ(IoTest::kIdLine + 1, errors[0].GetLineNumber());
        EXPECT_NE(-1, errors[0].m_strMessage.Find("Forbidden"));
    }
}

TEST(CsEmbeddedSchemaTest, ADocumentOfOneMajorVersionFailsTheOtherMajorVersionsSchema)
{
    CsList<CsXmlSchemaValidationException> errors;
    // A document declaring 6.0.1 with its elements in the 5.x namespace.
    EXPECT_EQ(0, ValidateText(IoTest::MinimalInvoice("6.0.1", IoTest::kNamespace5), 2020, errors));
    // The number of errors is left open here; one or more is enough.
    EXPECT_LT(0, errors.GetCount());
    EXPECT_EQ(0, ValidateText(IoTest::MinimalInvoice("5.3.1"), 2021, errors));
    EXPECT_LT(0, errors.GetCount());
}

// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDSupplementFiller.h"

#include "IsDocFillerMakers.h"
#include "IsDocIoTestSupport.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsSupplements.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Tests that a supplement, meaning a file name with its digest method, digest value and preview
// flag, survives being read and written in several format versions. SupplementDocument plugs the
// filler maker into the factory of an invoice document. Each case is read from a Supplement
// element below SupplementsList, checked in the model, and written below a new SupplementsList.
// BeginRead and BeginWrite swap the document the factory holds, so a filler is fetched again after
// each of them.
struct SupplementDocument : IoTestDocument
{
    explicit SupplementDocument(const CsISDOCVersion& version) : IoTestDocument(version)
    {
        m_pFactory->m_Maker = MakeReferenceFiller;
    }
};
} // namespace

TEST(CsIDSupplementFillerTest, RoundTripsAndWritesChildrenInSchemaOrder)
{
    // One row: the XML read, the values expected in the model and the XML expected back. "in" and
    // "out" hold the Supplement element alone, and the loop adds the list and the invoice.
    struct SupplementCase
    {
        const char* name;
        CsISDOCVersion version;
        const char* in;
        const char* fileName;
        const char* method;
        const char* digest;
        // Kept as 0 or 1 to match the conversion of IsPreview() in the check below.
        int preview;
        const char* out;
    };
    // Both 'true' and '1' count as a preview and are written as "true". With 'yes' the flag is
    // off, and an unset flag is written by leaving the attribute out. The second row starts with
    // DigestValue and still comes back as Filename, DigestMethod, DigestValue, so the order is the
    // writer's and not the input's. An empty Supplement still yields all three children, with an
    // empty Algorithm.
    const SupplementCase cases[] = {
        {"6.0.2 preview true", CsISDOCVersion(6, 0, 2),
         "<Supplement preview='true'><Filename>a.pdf</Filename>"
         "<DigestMethod "
         "Algorithm='http://www.w3.org/2000/09/xmldsig#sha1'/><DigestValue>AAA=</DigestValue></Supplement>",
         "a.pdf", "http://www.w3.org/2000/09/xmldsig#sha1", "AAA=", 1,
         "<Supplement preview=\"true\"><Filename>a.pdf</Filename>"
         "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAA=</DigestValue>"
         "</Supplement>"},
        {"5.2 preview 1, children out of order", CsISDOCVersion(5, 2, 0),
         "<Supplement preview='1'><DigestValue>B</DigestValue><Filename>b.png</Filename>"
         "<DigestMethod Algorithm='x'/></Supplement>",
         "b.png", "x", "B", 1,
         "<Supplement preview=\"true\"><Filename>b.png</Filename><DigestMethod Algorithm=\"x\"/>"
         "<DigestValue>B</DigestValue></Supplement>"},
        {"preview yes is no preview", CsISDOCVersion(6, 0, 1),
         "<Supplement preview='yes'><Filename>c</Filename><DigestMethod Algorithm='x'/><DigestValue>C</DigestValue>"
         "</Supplement>",
         "c", "x", "C", 0,
         "<Supplement><Filename>c</Filename><DigestMethod Algorithm=\"x\"/><DigestValue>C</DigestValue></Supplement>"},
        {"missing children written empty", CsISDOCVersion(6, 0, 1), "<Supplement/>", "", "", "", 0,
         "<Supplement><Filename/><DigestMethod Algorithm=\"\"/><DigestValue/></Supplement>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SupplementDocument doc(c.version);
        CsSupplementPtr supplement;
        doc.m_pInvoice->GetSupplementList()->Add(supplement);
        // The namespace has to be that of the row's version, since "inv:Supplement" is looked up
        // in it below.
        CsXmlDocPtr source = doc.BeginRead(std::string("<Invoice xmlns='") + IsdocNamespace(c.version) +
                                           "'><SupplementsList>" + c.in + "</SupplementsList></Invoice>");
        CsIsDocFillerPtr filler = supplement->GetInstanceFiller();
        CsIsDocXmlFillerBase::FromFiller(filler)->SetCurrentNode(source->SelectNode("//inv:Supplement"));
        // An empty Supplement loads successfully too and counts as filled, as the last row shows.
        ASSERT_EQ(1, supplement->LoadInstance(filler));
        EXPECT_EQ(1, supplement->IsFilled());
        EXPECT_STREQ(c.fileName, supplement->GetFileName().GetString());
        EXPECT_STREQ(c.method, supplement->GetDigestMethod().GetString());
        EXPECT_STREQ(c.digest, supplement->GetDigestValue().GetString());
        EXPECT_EQ(c.preview, supplement->IsPreview() ? 1 : 0);

        doc.BeginWrite();
        // The list is created by the test; the filler adds only the Supplement element below the
        // node it is given.
        CsXmlNodePtr list = doc.Root()->AppendChild(doc.Root()->CreateFreeElement("SupplementsList"));
        // A second filler is fetched for writing, because the first was obtained while the factory
        // still held the source document and has its current node there.
        CsIsDocFillerPtr writer = supplement->GetInstanceFiller();
        CsIsDocXmlFillerBase::FromFiller(writer)->SetCurrentNode(list);
        ASSERT_EQ(1, supplement->WriteInstance(writer));
        EXPECT_EQ(std::string("<Invoice><SupplementsList>") + c.out + "</SupplementsList></Invoice>",
                  XmlText(doc.m_pFactory->m_pSource));
    }
}

// SPDX-License-Identifier: MIT
#include "IsDocFillerMakers.h"
#include "IsDocIoTestSupport.h"
#include "isdoc/model/CsIDAddress.h"
#include "isdoc/model/CsIDCustomer.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIDPerson.h"
#include "isdoc/model/CsIDRegister.h"
#include "isdoc/model/CsIDSupplier.h"
#include "isdoc/model/CsIDTaxScheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Checks how the supplier, the customer and the parties inside them are read from XML and written
// back under four schema versions. PartyDocument reads a fragment into the model, starts a new
// document and writes the same supplier there, so differences between input and output come from
// the fillers and the rules of the version. Starting the new document does not clear the model,
// which lets a test look at the values read after the text has been written. Expected text is
// compared either whole or by the elements concerned.
const CsISDOCVersion k51(5, 1, 0);
const CsISDOCVersion k52(5, 2, 0);
const CsISDOCVersion k53(5, 3, 0);
const CsISDOCVersion k602(6, 0, 2);

// Ties the shared test document to the party fillers and adds the supplier round trip. One object
// serves one version, so tests that loop over versions build a new one in each pass.
struct PartyDocument : IoTestDocument
{
    explicit PartyDocument(const CsISDOCVersion& version) : IoTestDocument(version)
    {
        // The maker is set in the constructor because LoadInstance and WriteInstance are called
        // without a filler in these tests; it has to be in place before the first of them runs.
        m_pFactory->m_Maker = MakeAnyFiller;
    }

    // Reads the supplier from an invoice holding fragment, writes it into a new invoice and gives that
    // invoice's text.
    std::string RoundTripSupplier(const std::string& fragment)
    {
        // The namespace is taken from the version the factory holds, so the text and the version
        // under test cannot drift apart.
        BeginRead(std::string("<Invoice xmlns='") + IsdocNamespace(m_pFactory->GetDocumentVersion()) + "'>" + fragment +
                  "</Invoice>");
        CsSupplierPtr supplier = m_pInvoice->GetSupplier();
        EXPECT_EQ(1, supplier->LoadInstance());
        // Holds even when the fragment has no party at all: the supplier counts as filled once it
        // was loaded, while its accounting party may still be unfilled.
        EXPECT_EQ(1, supplier->IsFilled());
        // Must come after the load and before the write. From here on m_pSource is the new
        // document, which is why the text returned is the output and not the input.
        BeginWrite();
        EXPECT_EQ(1, supplier->WriteInstance());
        return XmlText(m_pFactory->m_pSource);
    }

    // Meant for use after RoundTripSupplier, when it gives the party with the values that were
    // read.
    CsPartyPtr Accounting() { return m_pInvoice->GetSupplier()->GetAccountingParty(); }
};

std::string Party(const std::string& content)
{
    return "<AccountingSupplierParty><Party>" + content + "</Party></AccountingSupplierParty>";
}

// The smallest identification used here, an ID and a name. It leaves out UserID and
// CatalogFirmIdentification, which makes the difference between 5.1 and the later version visible
// in the output.
const char* const kIdentification = "<PartyIdentification><ID>1</ID></PartyIdentification><PartyName><Name>N</Name>"
                                    "</PartyName>";
// Holds each address element with a value, so a round trip has no empty element to add and the
// text can come back as it was.
const char* const kFullAddress = "<PostalAddress><StreetName>Letenská</StreetName><BuildingNumber>15</BuildingNumber>"
                                 "<CityName>Praha 1</CityName><PostalZone>11810</PostalZone><Country>"
                                 "<IdentificationCode>CZ</IdentificationCode><Name>Česká republika</Name></Country>"
                                 "</PostalAddress>";
} // namespace

TEST(CsIDPartyFillerTest, FullPartyRoundTripsUnchangedInEveryVersion)
{
    // The elements stand in the order the writer uses, since the whole text is compared. Both
    // optional identifications are included, as 5.1 would otherwise add them empty and the same
    // text could not serve all four versions.
    const std::string full = Party(std::string("<PartyIdentification><UserID>U1</UserID><CatalogFirmIdentification>C1"
                                               "</CatalogFirmIdentification><ID>00006947</ID></PartyIdentification>"
                                               "<PartyName><Name>Ministerstvo financí</Name></PartyName>") +
                                   kFullAddress +
                                   "<PartyTaxScheme><CompanyID>CZ00006947</CompanyID><TaxScheme>VAT</TaxScheme>"
                                   "</PartyTaxScheme><RegisterIdentification><RegisterKeptAt>MS Praha</RegisterKeptAt>"
                                   "<RegisterFileRef>C 1</RegisterFileRef><RegisterDate>2001-02-03</RegisterDate>"
                                   "</RegisterIdentification><Contact><Name>Jan</Name><Telephone>123</Telephone>"
                                   "<ElectronicMail>a@b.cz</ElectronicMail></Contact>");
    for (const CsISDOCVersion& version : {k51, k52, k53, k602})
    {
        SCOPED_TRACE(version.ToString().GetString());
        PartyDocument doc(version);
        EXPECT_EQ("<Invoice>" + full + "</Invoice>", doc.RoundTripSupplier(full));
        CsPartyPtr party = doc.Accounting();
        EXPECT_STREQ("Ministerstvo financí", party->GetName().GetString());
        EXPECT_STREQ("11810", party->GetAddress()->GetPostalZone().GetString());
        EXPECT_STREQ("CZ00006947", party->GetTaxScheme()->GetCompanyId().GetString());
        // The one registration has the scheme VAT and goes into the first slot, so the second, the
        // Sk one, has to stay unfilled.
        EXPECT_EQ(0, party->GetTaxSchemeSk()->IsFilled());
        EXPECT_EQ(2001, party->GetRegister()->GetRegistrationDate().GetYear());
        EXPECT_STREQ("a@b.cz", party->GetPerson()->GetEmail().GetString());
    }
}

TEST(CsIDPartyFillerTest, MissingValuesAreWrittenAsTheVersionRequires)
{
    // All cases read the same input, with an empty address and an empty contact; only the version
    // and the text expected from it change.
    struct MinimalCase
    {
        const char* name;
        CsISDOCVersion version;
        const char* out;
    };
    const MinimalCase cases[] = {
        // 5.1 requires both identifications and every address element.
        {"5.1", k51,
         "<Invoice><AccountingSupplierParty><Party><PartyIdentification><UserID/><CatalogFirmIdentification/><ID>1</ID>"
         "</PartyIdentification><PartyName><Name>N</Name></PartyName><PostalAddress><StreetName/><BuildingNumber/>"
         "<CityName/><PostalZone/><Country><IdentificationCode/><Name/></Country></PostalAddress><Contact/></Party>"
         "</AccountingSupplierParty></Invoice>"},
        {"6.0.2", k602,
         "<Invoice><AccountingSupplierParty><Party><PartyIdentification><ID>1</ID></PartyIdentification><PartyName>"
         "<Name>N</Name></PartyName><PostalAddress><StreetName/><BuildingNumber/><CityName/><PostalZone/><Country>"
         "<IdentificationCode/><Name/></Country></PostalAddress><Contact/></Party></AccountingSupplierParty>"
         "</Invoice>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PartyDocument doc(c.version);
        // An empty contact is still a filled one; an empty address is written with empty elements.
        EXPECT_EQ(c.out, doc.RoundTripSupplier(Party(std::string(kIdentification) + "<PostalAddress/><Contact/>")));
        // The input has no RegisterIdentification. The register stays unfilled and, unlike the
        // address, does not appear in the output as an empty element.
        EXPECT_EQ(0, doc.Accounting()->GetRegister()->IsFilled());
    }
}

// The model keeps the postal zone as written; the 5.1 schema takes only an integer there.
TEST(CsIDAddressFillerTest, PostalZoneIsKeptAndWrittenInTheFormTheVersionAllows)
{
    struct ZoneCase
    {
        const char* name;
        const char* zone;
        const char* written51;
        const char* written52;
    };
    // For 5.1 the digits are kept and the rest is dropped, so "110 00" and "CZ-11000" both give
    // 11000. The zone is not turned into a number, or 01234 would lose its zero. A zone without
    // digits, such as "ABC" or "-", is written unchanged. For 5.2 the text is written as read.
    const ZoneCase cases[] = {
        {"integer", "11000", "11000", "11000"},
        {"with a blank", "110 00", "11000", "110 00"},
        {"leading zero", "01234", "01234", "01234"},
        {"country prefix", "CZ-11000", "11000", "CZ-11000"},
        {"letters only", "ABC", "ABC", "ABC"},
        {"sign only", "-", "-", "-"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const CsISDOCVersion& version : {k51, k52})
        {
            PartyDocument doc(version);
            const std::string fragment = Party(std::string(kIdentification) + "<PostalAddress><PostalZone>" + c.zone +
                                               "</PostalZone></PostalAddress>");
            const std::string written = doc.RoundTripSupplier(fragment);
            // Checked after the write, so it also shows that shortening the zone for 5.1 changes
            // the output only and not the model.
            EXPECT_STREQ(c.zone, doc.Accounting()->GetAddress()->GetPostalZone().GetString());
            // Everything other than 5.1 falls to written52. A version added to the loop would
            // therefore be held to the 5.2 results.
            const std::string expected = version == k51 ? c.written51 : c.written52;
            // An empty value is serialized as a self-closing element, so it needs its own spelling
            // here.
            const std::string element =
                expected.empty() ? "<PostalZone/>" : "<PostalZone>" + expected + "</PostalZone>";
            // Only this element is searched for, because the writer also adds the other address
            // elements, empty. With its tags included, a zone that still has its blank cannot pass
            // for the one without.
            EXPECT_NE(std::string::npos, written.find(element)) << written;
        }
    }
}

TEST(CsIDPartyFillerTest, TaxSchemesAreSortedByKindAndWrittenAsTheVersionAdmits)
{
    const std::string vat = "<PartyTaxScheme><CompanyID>CZ1</CompanyID><TaxScheme>VAT</TaxScheme></PartyTaxScheme>";
    const std::string tin = "<PartyTaxScheme><CompanyID>SK2</CompanyID><TaxScheme>TIN</TaxScheme></PartyTaxScheme>";
    // The lower-case name is not taken for VAT: the comparison respects case, and the registration
    // lands in the second slot.
    const std::string lower = "<PartyTaxScheme><CompanyID>CZ3</CompanyID><TaxScheme>vat</TaxScheme></PartyTaxScheme>";
    struct SchemeCase
    {
        const char* name;
        CsISDOCVersion version;
        std::string in;
        const char* first;
        const char* second;
        std::string out;
    };
    // Slots depend on the scheme name and not on the position: tin before vat is read into the
    // same slots as vat before tin, and is written with VAT first. When two elements claim the
    // first slot, the later overwrites the earlier, so CZ9 replaces CZ1. In 5.2 the second slot is
    // written only if the first is empty.
    const SchemeCase cases[] = {
        {"6.0.2 both written", k602, tin + vat, "CZ1", "SK2", vat + tin},
        // The 5.x schemas admit one registration: the tax scheme wins.
        {"5.2 both read, one written", k52, vat + tin, "CZ1", "SK2", vat},
        {"5.2 second only", k52, lower, "", "CZ3", lower},
        {"two VAT elements leave the later", k602,
         vat + "<PartyTaxScheme><CompanyID>CZ9</CompanyID><TaxScheme>VAT</TaxScheme></PartyTaxScheme>", "CZ9", "",
         "<PartyTaxScheme><CompanyID>CZ9</CompanyID><TaxScheme>VAT</TaxScheme></PartyTaxScheme>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PartyDocument doc(c.version);
        // The address is complete and the rest is plain, so the differences under test lie in the
        // tax schemes alone.
        const std::string written = doc.RoundTripSupplier(Party(kIdentification + std::string(kFullAddress) + c.in));
        EXPECT_STREQ(c.first, doc.Accounting()->GetTaxScheme()->GetCompanyId().GetString());
        EXPECT_STREQ(c.second, doc.Accounting()->GetTaxSchemeSk()->GetCompanyId().GetString());
        const std::size_t start = written.find("<PartyTaxScheme>");
        const std::size_t end = written.rfind("</PartyTaxScheme>");
        ASSERT_NE(std::string::npos, start) << written;
        // The slice runs from the first opening tag to the end of the last closing tag, which is
        // 17 characters long. It therefore holds all registrations written, and an extra one or a
        // wrong order makes the comparison fail.
        EXPECT_EQ(c.out, written.substr(start, end + 17 - start));
    }
}

TEST(CsIDRegisterFillerTest, PreformattedFormFromFiveThreeOn)
{
    // The register has the free text only and none of the structured elements, so each block below
    // shows what a version makes of that text.
    const std::string preformatted = Party(std::string(kIdentification) + kFullAddress +
                                           "<RegisterIdentification><Preformatted>OR MS Praha C 1</Preformatted>"
                                           "</RegisterIdentification>");
    {
        PartyDocument doc(k53);
        const std::string written = doc.RoundTripSupplier(preformatted);
        EXPECT_EQ(1, doc.Accounting()->GetRegister()->IsPerformattedSelected());
        EXPECT_NE(std::string::npos, written.find("<RegisterIdentification><Preformatted>OR MS Praha C 1</Preformatted>"
                                                  "</RegisterIdentification>"))
            << written;
    }
    {
        // Before 5.3 the text is not read, and the register is written in the structured form the schema
        // requires.
        PartyDocument doc(k52);
        const std::string written = doc.RoundTripSupplier(preformatted);
        EXPECT_EQ(0, doc.Accounting()->GetRegister()->IsPerformattedSelected());
        // The element was present, so the register is written although no value was read from it.
        // 1899-12-30 is day zero of OLE Automation dates and appears because there was no
        // RegisterDate to take.
        EXPECT_NE(std::string::npos, written.find("<RegisterIdentification><RegisterKeptAt/><RegisterFileRef/>"
                                                  "<RegisterDate>1899-12-30</RegisterDate></RegisterIdentification>"))
            << written;
    }
}

TEST(CsIDSupplierFillerTest, AccountingWrapperAlwaysInvoicingOnlyWhenFilled)
{
    PartyDocument doc(k602);
    // Nothing read: the accounting party stays unfilled, yet its wrapper is written.
    EXPECT_EQ("<Invoice><AccountingSupplierParty/></Invoice>", doc.RoundTripSupplier("<Note>no parties</Note>"));
    EXPECT_EQ(0, doc.Accounting()->IsFilled());
    // An unfilled invoicing party leaves no trace in the text above, while the unfilled accounting
    // party still gets its wrapper.
    EXPECT_EQ(0, doc.m_pInvoice->GetSupplier()->GetInvoicingParty()->IsFilled());

    // The customer: both wrappers, the seller's kind of party for the buyer.
    PartyDocument customerDoc(k602);
    // Built by hand because RoundTripSupplier handles the supplier only. The steps keep the same
    // order: BeginRead, load, BeginWrite, write.
    customerDoc.BeginRead(std::string("<Invoice xmlns='") + IsdocNamespace(k602) +
                          "'><AccountingCustomerParty><Party>" + kIdentification + kFullAddress +
                          "</Party></AccountingCustomerParty><BuyerCustomerParty><Party>" + kIdentification +
                          kFullAddress + "</Party></BuyerCustomerParty></Invoice>");
    CsCustomerPtr customer = customerDoc.m_pInvoice->GetCustomer();
    ASSERT_EQ(1, customer->LoadInstance());
    // For a customer, the invoicing party is the one read from BuyerCustomerParty.
    EXPECT_EQ(1, customer->GetInvoicingParty()->IsFilled());
    customerDoc.BeginWrite();
    ASSERT_EQ(1, customer->WriteInstance());
    const std::string written = XmlText(customerDoc.m_pFactory->m_pSource);
    // Position 0 means that the text starts with this string, so nothing can come before the
    // accounting party.
    EXPECT_EQ(0u, written.find("<Invoice><AccountingCustomerParty><Party>")) << written;
    // The closing tag and the next opening tag are searched for as one string, which fixes the
    // order of the two wrappers and rules out anything between them.
    EXPECT_NE(std::string::npos, written.find("</AccountingCustomerParty><BuyerCustomerParty><Party>")) << written;
}

// The parties of a real 5.2 sample read the values they hold.
TEST(CsIDPartyFillerTest, SampleSupplierAndCustomer)
{
    std::ifstream file(std::string(VELMORA_SHARED_DIR) + "/isdoc/samples/czreg_invoice.isdoc");
    // A wrong shared directory stops the test here, instead of failing later on an empty document.
    ASSERT_TRUE(file.good());
    std::stringstream content;
    content << file.rdbuf();
    PartyDocument doc(k52);
    // The parsed source is kept so that the expected values can be looked up in it by XPath. The
    // test thus follows the sample if its values change.
    CsXmlDocPtr source = doc.BeginRead(content.str());
    CsSupplierPtr supplier = doc.m_pInvoice->GetSupplier();
    ASSERT_EQ(1, supplier->LoadInstance());
    CsPartyPtr party = supplier->GetAccountingParty();
    EXPECT_STREQ(
        source->GetText("//inv:AccountingSupplierParty/inv:Party/inv:PartyName/inv:Name").GetValue().GetString(),
        party->GetName().GetString());
    // Without this, a name that was empty on both sides would pass the comparison above.
    EXPECT_FALSE(party->GetName().IsEmpty());
    EXPECT_STREQ(
        source->GetText("//inv:AccountingSupplierParty//inv:PostalAddress/inv:PostalZone").GetValue().GetString(),
        party->GetAddress()->GetPostalZone().GetString());
    CsCustomerPtr customer = doc.m_pInvoice->GetCustomer();
    ASSERT_EQ(1, customer->LoadInstance());
    EXPECT_STREQ(source->GetText("//inv:AccountingCustomerParty/inv:Party/inv:PartyIdentification/inv:ID")
                     .GetValue()
                     .GetString(),
                 customer->GetAccountingParty()->GetId().GetString());
}

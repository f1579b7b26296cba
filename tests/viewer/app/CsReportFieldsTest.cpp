// SPDX-License-Identifier: MIT
// Each value of the invoice page stands at its label or in its row and column, not just somewhere on the page: small
// documents, one per group of elements, through every report template in Czech and Slovak; the page is parsed as
// HTML and the value is read from the key table's row whose label cell holds the label, from the line's own cell, or
// from the page's title.
#include "AppTestSupport.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string DataDir = VELMORA_VIEWER_DATA_DIR;

struct Template
{
    const char* path;
    bool sk;
};
const Template Templates[] = {{"Xsl/QvnReport.xsl", false},  {"Xsl/ltf/QvnReport.xsl", false},
                              {"Xsl/QvnDetail.xsl", false},  {"XslSk/QvnReport.xsl", true},
                              {"XslSk/ltf/QvnReport.xsl", true}, {"XslSk/QvnDetail.xsl", true}};

// A small invoice with slots for the elements of each case. The templates find elements by their names, so the
// slots need not stand where the schema puts them; the document need not be valid.
std::string Document(const std::string& version, std::map<std::string, std::string> slots)
{
    const bool v6 = version[0] == '6';
    const auto slot = [&](const char* name, const char* otherwise)
    { return slots.count(name) ? slots[name] : std::string(otherwise); };
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns=\"") +
           (v6 ? "http://isdoc.cz/namespace/2013" : "http://isdoc.cz/namespace/invoice") + "\" version=\"" + version +
           "\">" + slot("type", "<DocumentType>1</DocumentType>") + "<ID>FV-1</ID><UUID>U-0</UUID>" +
           slot("head", "") + slot("issued", "<IssueDate>2024-01-15</IssueDate>") +
           slot("vat", "<VATApplicable>true</VATApplicable>") + slot("note", "") +
           "<LocalCurrencyCode>CZK</LocalCurrencyCode>"
           "<AccountingSupplierParty><Party><PartyIdentification><ID>12345678</ID></PartyIdentification>"
           "<PartyName><Name>Dodavatel s.r.o.</Name></PartyName>" +
           slot("supplier", "") + "</Party></AccountingSupplierParty>" +
           slot("customer", "<AccountingCustomerParty><Party><PartyName><Name>Odběratel a.s.</Name></PartyName>"
                            "</Party></AccountingCustomerParty>") +
           slot("refs", "") + "<InvoiceLines><InvoiceLine><ID>1</ID>" + slot("linerefs", "") +
           "<InvoicedQuantity unitCode=\"ks\">2</InvoicedQuantity><LineExtensionAmount>" +
           slot("lineamount", "200.00") + "</LineExtensionAmount>" + slot("amounts", "") +
           "<LineExtensionAmountTaxInclusive>242.00</LineExtensionAmountTaxInclusive>"
           "<LineExtensionTaxAmount>42.00</LineExtensionTaxAmount><UnitPrice>100</UnitPrice>"
           "<ClassifiedTaxCategory><Percent>21</Percent><VATCalculationMethod>0</VATCalculationMethod>" +
           slot("category", "") + "</ClassifiedTaxCategory>" + slot("linenote", "") +
           "<Item><Description>Zboží</Description>" + slot("item", "") +
           "</Item></InvoiceLine></InvoiceLines>"
           "<TaxTotal><TaxSubTotal><TaxableAmount>200.00</TaxableAmount><TaxAmount>42.00</TaxAmount>"
           "<TaxInclusiveAmount>242.00</TaxInclusiveAmount><TaxCategory><Percent>21</Percent></TaxCategory>"
           "</TaxSubTotal><TaxAmount>" +
           slot("totalvat", "42.00") + "</TaxAmount></TaxTotal><LegalMonetaryTotal><TaxExclusiveAmount>" +
           slot("totalbase", "200.00") + "</TaxExclusiveAmount><TaxInclusiveAmount>" + slot("total", "242.00") +
           "</TaxInclusiveAmount><PayableAmount>242.00</PayableAmount></LegalMonetaryTotal>" +
           slot("payment", "<PaymentMeans><Payment><PaidAmount>242.00</PaidAmount><PaymentMeansCode>42</PaymentMeansCode>"
                           "<Details><PaymentDueDate>2024-02-15</PaymentDueDate><ID>123456</ID><BankCode>0100</BankCode>"
                           "</Details></Payment></PaymentMeans>") +
           "</Invoice>";
}

std::string Transform(const std::string& xmlPath, const std::string& xsl)
{
    return AppTest::ReportPage(xmlPath, DataDir + "/" + xsl);
}

// The page parsed as HTML, and its texts as the reader sees them: runs of spaces one space, no-break spaces as
// spaces.
class Page
{
public:
    explicit Page(const std::string& html)
        : m_doc(htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                               HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
                xmlFreeDoc)
    {
    }

    bool Parsed() const
    {
        return m_doc != nullptr;
    }

    // The texts of the nodes the XPath selects, in the page's order: as the reader sees them, or with raw the
    // text as it stands, line breaks kept.
    std::vector<std::string> Texts(const std::string& xpath, bool raw = false) const
    {
        std::vector<std::string> texts;
        std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(m_doc.get()),
                                                                               xmlXPathFreeContext);
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context.get()), xmlXPathFreeObject);
        if (found && found->nodesetval != nullptr)
        {
            for (int i = 0; i < found->nodesetval->nodeNr; ++i)
            {
                texts.push_back(Text(found->nodesetval->nodeTab[i], !raw));
            }
        }
        return texts;
    }

    // The value cells of the key-table rows whose label cell is the label.
    std::vector<std::string> Row(const std::string& label) const
    {
        return Texts("//table[@class='kv']/tr[td[1][normalize-space(translate(., '\xC2\xA0', ' ')) = '" + label +
                     "']]/td[2]");
    }

    // The first line's note under its description that begins with the label, without the label.
    std::vector<std::string> LineNote(const std::string& label) const
    {
        std::vector<std::string> notes;
        for (const std::string& text : Texts("(//table[@class='lines']/tbody/tr)[1]/td[1]/div"))
        {
            if (text.compare(0, label.size() + 1, label + " ") == 0)
            {
                notes.push_back(text.substr(label.size() + 1));
            }
        }
        return notes;
    }

    // The notes of every line that begin with the label, without the label, in the lines' order.
    std::vector<std::string> AllLinesNotes(const std::string& label) const
    {
        std::vector<std::string> notes;
        for (const std::string& text : Texts("//table[@class='lines']/tbody/tr/td[1]/div"))
        {
            if (text.compare(0, label.size() + 1, label + " ") == 0)
            {
                notes.push_back(text.substr(label.size() + 1));
            }
        }
        return notes;
    }

    // The first line's cell in the column headed by the header.
    std::string LineCell(const std::string& header) const
    {
        const std::vector<std::string> heads = Texts("(//table[@class='lines'])[1]/thead/tr/th");
        for (std::size_t column = 0; column < heads.size(); ++column)
        {
            if (heads[column] == header)
            {
                const std::vector<std::string> cells =
                    Texts("(//table[@class='lines']/tbody/tr)[1]/td[" + std::to_string(column + 1) + "]");
                return cells.empty() ? std::string() : cells[0];
            }
        }
        return "(no column " + header + ")";
    }

private:
    static std::string Text(xmlNodePtr node, bool normalise)
    {
        xmlChar* content = xmlNodeGetContent(node);
        std::string raw = content != nullptr ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        if (!normalise)
        {
            return raw;
        }
        for (std::size_t at = raw.find("\xC2\xA0"); at != std::string::npos; at = raw.find("\xC2\xA0", at))
        {
            raw.replace(at, 2, " ");
        }
        std::string text;
        for (const char c : raw)
        {
            const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (!space || (!text.empty() && text.back() != ' '))
            {
                text += space ? ' ' : c;
            }
        }
        while (!text.empty() && text.back() == ' ')
        {
            text.pop_back();
        }
        return text;
    }

    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> m_doc;
};

enum class Where
{
    Row,      // the value cell of the key row labelled so (the first such row)
    NoRow,    // no key row labelled so
    LineNote, // the first line's note that begins with the label
    Title,    // the page's heading, which ends with the document's number
    Heading,  // whether a section heading of this text is on the page: expected "yes" or "no"
};

struct Case
{
    const char* group;
    const char* version;
    std::map<std::string, std::string> slots;
    Where where;
    const char* labelCs;
    const char* valueCs;
    const char* labelSk;
    const char* valueSk;
};

const std::string Original5 =
    "<OriginalDocumentReference><ID>FV-100</ID><IssueDate>2023-12-01</IssueDate><UUID>U-9</UUID>"
    "</OriginalDocumentReference>";
const std::string HeaderRefs6 =
    "<OrderReferences><OrderReference id=\"o1\"><SalesOrderID>OBJ-1</SalesOrderID><ExternalOrderID>EXT-2"
    "</ExternalOrderID><IssueDate>2024-01-02</IssueDate><ExternalOrderIssueDate>2024-01-01</ExternalOrderIssueDate>"
    "<ISDS_ID>ds-o</ISDS_ID><FileReference>SZ-O</FileReference><ReferenceNumber>CJ-O</ReferenceNumber>"
    "</OrderReference></OrderReferences>"
    "<DeliveryNoteReferences><DeliveryNoteReference id=\"d1\"><ID>DL-7</ID><IssueDate>2024-01-03</IssueDate>"
    "</DeliveryNoteReference></DeliveryNoteReferences>"
    "<OriginalDocumentReferences><OriginalDocumentReference id=\"p1\"><ID>FV-100</ID></OriginalDocumentReference>"
    "</OriginalDocumentReferences>"
    "<ContractReferences><ContractReference id=\"c1\"><ID>SML-3</ID><IssueDate>2023-01-01</IssueDate>"
    "<LastValidDateUnbounded>true</LastValidDateUnbounded><ISDS_ID>ds-c</ISDS_ID></ContractReference>"
    "</ContractReferences>";
const std::string LineRefs6 =
    "<OrderReference ref=\"o1\"><LineID>3</LineID></OrderReference><DeliveryNoteReference ref=\"d1\"><LineID>4"
    "</LineID></DeliveryNoteReference><OriginalDocumentReference ref=\"p1\"><LineID>5</LineID>"
    "</OriginalDocumentReference><ContractReference ref=\"c1\"><ParagraphID>7.2</ParagraphID></ContractReference>";
const std::string LineRefs5 =
    "<OrderReference><SalesOrderID>OBJ-5</SalesOrderID><IssueDate>2024-01-02</IssueDate><LineID>2</LineID>"
    "</OrderReference><DeliveryNoteReference><ID>DL-8</ID><LineID>4</LineID></DeliveryNoteReference>"
    "<OriginalDocumentReference><ID>FV-100</ID><UUID>U-9</UUID><LineID>1</LineID></OriginalDocumentReference>";
const std::string Item =
    "<CatalogueItemIdentification><ID>8590000000001</ID></CatalogueItemIdentification><SellersItemIdentification>"
    "<ID>S-1</ID></SellersItemIdentification><BuyersItemIdentification><ID>B-1</ID></BuyersItemIdentification>"
    "<StoreBatches><StoreBatch><Name>LOT-9</Name><ExpirationDate>2025-06-30</ExpirationDate><Quantity unitCode=\"ks\">"
    "2</Quantity><BatchOrSerialNumber>B</BatchOrSerialNumber></StoreBatch><StoreBatch><Name>SN-1</Name>"
    "<BatchOrSerialNumber>S</BatchOrSerialNumber></StoreBatch></StoreBatches>";
const std::string PublicHead =
    "<TargetConsolidator>0300</TargetConsolidator><ClientOnTargetConsolidator>KL-77</ClientOnTargetConsolidator>"
    "<ISDS_ID>abc123</ISDS_ID><FileReference>SZ-9/2024</FileReference><ReferenceNumber>ČJ-5/2024</ReferenceNumber>"
    "<EgovClassifiers><EgovClassifier>K1</EgovClassifier><EgovClassifier>K2</EgovClassifier></EgovClassifiers>";
const std::string TaxSchemes =
    "<PartyTaxScheme><CompanyID>CZ12345678</CompanyID><TaxScheme>VAT</TaxScheme></PartyTaxScheme>"
    "<PartyTaxScheme><CompanyID>2020123456</CompanyID><TaxScheme>TIN</TaxScheme></PartyTaxScheme>"
    "<RegisterIdentification><RegisterKeptAt>KS Praha</RegisterKeptAt><RegisterFileRef>C 123</RegisterFileRef>"
    "<RegisterDate>2003-02-01</RegisterDate></RegisterIdentification>";
const std::string TwoPayments =
    "<PaymentMeans><Payment><PaidAmount>200</PaidAmount><PaymentMeansCode>50</PaymentMeansCode><Details>"
    "<PaymentDueDate>2024-02-15</PaymentDueDate></Details></Payment><Payment><PaidAmount>42</PaidAmount>"
    "<PaymentMeansCode>42</PaymentMeansCode><Details><PaymentDueDate>2024-01-20</PaymentDueDate><ID></ID>"
    "<BankCode>0300</BankCode></Details></Payment></PaymentMeans>";

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // What a correction corrects: 5.x holds one reference directly in the invoice, 6.x a list.
        {"original 5.1", "5.1", {{"type", "<DocumentType>2</DocumentType>"}, {"refs", Original5}}, Where::Row,
         "Opravovaný doklad", "FV-100, ze dne 1. 12. 2023, UUID U-9", "Opravovaný doklad",
         "FV-100, zo dňa 1. 12. 2023, UUID U-9"},
        {"original 5.3.1", "5.3.1", {{"type", "<DocumentType>3</DocumentType>"}, {"refs", Original5}}, Where::Row,
         "Opravovaný doklad", "FV-100, ze dne 1. 12. 2023, UUID U-9", "Opravovaný doklad",
         "FV-100, zo dňa 1. 12. 2023, UUID U-9"},
        {"original 6.0.2", "6.0.2", {{"refs", HeaderRefs6}}, Where::Row, "Opravovaný doklad", "FV-100",
         "Opravovaný doklad", "FV-100"},
        // A line's references: 6.x names the document's references, 5.x holds their values.
        {"line order 6", "6.0.2", {{"refs", HeaderRefs6}, {"linerefs", LineRefs6}}, Where::LineNote, "Objednávka:",
         "OBJ-1, externí číslo EXT-2, ze dne 2. 1. 2024, externí ze dne 1. 1. 2024, ID datové zprávy ds-o, spisová "
         "značka SZ-O, číslo jednací CJ-O, řádek 3",
         "Objednávka:",
         "OBJ-1, externé číslo EXT-2, zo dňa 2. 1. 2024, externé zo dňa 1. 1. 2024, ID dátovej správy ds-o, spisová "
         "značka SZ-O, evidenčné číslo CJ-O, riadok 3"},
        {"line delivery note 6", "6.0.2", {{"refs", HeaderRefs6}, {"linerefs", LineRefs6}}, Where::LineNote,
         "Dodací list:", "DL-7, ze dne 3. 1. 2024, řádek 4", "Dodací list:", "DL-7, zo dňa 3. 1. 2024, riadok 4"},
        {"line original 6", "6.0.2", {{"refs", HeaderRefs6}, {"linerefs", LineRefs6}}, Where::LineNote,
         "Opravovaný doklad:", "FV-100, řádek 5", "Opravovaný doklad:", "FV-100, riadok 5"},
        {"line contract 6", "6.0.2", {{"refs", HeaderRefs6}, {"linerefs", LineRefs6}}, Where::LineNote, "Smlouva:",
         "SML-3, ze dne 1. 1. 2023, na dobu neurčitou, ID datové zprávy ds-c, odstavec 7.2", "Zmluva:",
         "SML-3, zo dňa 1. 1. 2023, na dobu neurčitú, ID dátovej správy ds-c, odsek 7.2"},
        {"line order 5", "5.3.1", {{"linerefs", LineRefs5}}, Where::LineNote, "Objednávka:",
         "OBJ-5, ze dne 2. 1. 2024, řádek 2", "Objednávka:", "OBJ-5, zo dňa 2. 1. 2024, riadok 2"},
        {"line delivery note 5", "5.2", {{"linerefs", LineRefs5}}, Where::LineNote, "Dodací list:", "DL-8, řádek 4",
         "Dodací list:", "DL-8, riadok 4"},
        {"line original 5", "5.1", {{"linerefs", LineRefs5}}, Where::LineNote, "Opravovaný doklad:",
         "FV-100, UUID U-9, řádek 1", "Opravovaný doklad:", "FV-100, UUID U-9, riadok 1"},
        // Titles.
        {"simplified", "6.0.2", {{"type", "<DocumentType>7</DocumentType>"}}, Where::Title, "",
         "Zjednodušený daňový doklad", "", "Zjednodušená faktúra"},
        {"credit note, VAT payer", "6.0.2", {{"type", "<DocumentType>2</DocumentType>"}}, Where::Title, "",
         "Opravný daňový doklad – dobropis", "", "Opravný daňový doklad – dobropis"},
        {"credit note, no VAT payer", "6.0.2",
         {{"type", "<DocumentType>2</DocumentType>"}, {"vat", "<VATApplicable>false</VATApplicable>"}}, Where::Title,
         "", "Dobropis", "", "Dobropis"},
        {"debit note, no VAT payer", "5.3.1",
         {{"type", "<DocumentType>3</DocumentType>"}, {"vat", "<VATApplicable>false</VATApplicable>"}}, Where::Title,
         "", "Vrubopis", "", "Ťarchopis"},
        {"payment correction, no VAT payer", "6.0.2",
         {{"type", "<DocumentType>6</DocumentType>"}, {"vat", "<VATApplicable>false</VATApplicable>"}}, Where::Title,
         "", "Opravný doklad k přijaté platbě", "", "Opravný doklad k prijatej platbe"},
        // An anonymous customer.
        {"anonymous id", "6.0.2",
         {{"customer", "<AnonymousCustomerParty><ID>CARD-0042</ID><IDScheme>LoyaltyCard</IDScheme>"
                       "</AnonymousCustomerParty>"}},
         Where::Row, "Identifikátor", "CARD-0042", "Identifikátor", "CARD-0042"},
        {"anonymous scheme", "5.3.1",
         {{"customer", "<AnonymousCustomerParty><ID>CARD-0042</ID><IDScheme>LoyaltyCard</IDScheme>"
                       "</AnonymousCustomerParty>"}},
         Where::Row, "Schéma identifikátoru", "LoyaltyCard", "Schéma identifikátora", "LoyaltyCard"},
        // Discounts and the reverse charge of a line.
        {"before discount", "6.0.2",
         {{"amounts", "<LineExtensionAmountBeforeDiscount>250.00</LineExtensionAmountBeforeDiscount>"
                      "<LineExtensionAmountTaxInclusiveBeforeDiscount>302.50"
                      "</LineExtensionAmountTaxInclusiveBeforeDiscount>"}},
         Where::LineNote, "Základ před slevou", "250,00", "Základ pred zľavou", "250,00"},
        {"with VAT before discount", "5.3",
         {{"amounts", "<LineExtensionAmountTaxInclusiveBeforeDiscount>1302.5</LineExtensionAmountTaxInclusiveBeforeDiscount>"}},
         Where::LineNote, "S DPH před slevou", "1 302,50", "S DPH pred zľavou", "1 302,50"},
        {"reverse charge", "5.3.1",
         {{"category", "<LocalReverseCharge><LocalReverseChargeCode>4</LocalReverseChargeCode>"
                       "<LocalReverseChargeQuantity unitCode=\"t\">1.5</LocalReverseChargeQuantity>"
                       "</LocalReverseCharge>"}},
         Where::LineNote, "Přenesení daňové povinnosti: kód", "4, množství 1,5 t",
         "Prenesenie daňovej povinnosti: kód", "4, množstvo 1,5 t"},
        // Item identifications and store batches, on every page.
        {"EAN", "6.0.2", {{"item", Item}}, Where::LineNote, "EAN", "8590000000001", "EAN", "8590000000001"},
        {"seller's item number", "5.3.1", {{"item", Item}}, Where::LineNote, "Kód prodávajícího", "S-1",
         "Kód predávajúceho", "S-1"},
        {"buyer's item number", "6.0.2", {{"item", Item}}, Where::LineNote, "Kód kupujícího", "B-1", "Kód kupujúceho",
         "B-1"},
        {"batch", "5.2.3", {{"item", Item}}, Where::LineNote, "Šarže",
         "LOT-9 · spotřebujte do 30. 6. 2025 · množství 2 ks", "Šarža",
         "LOT-9 · spotrebujte do 30. 6. 2025 · množstvo 2 ks"},
        {"serial number", "6.0.2", {{"item", Item}}, Where::LineNote, "Sériové číslo", "SN-1", "Sériové číslo",
         "SN-1"},
        // Public-sector data.
        {"data box message", "6.0.2", {{"head", PublicHead}}, Where::Row, "ID datové zprávy", "abc123",
         "ID dátovej správy", "abc123"},
        {"file reference", "6.0.2", {{"head", PublicHead}}, Where::Row, "Spisová značka", "SZ-9/2024",
         "Spisová značka", "SZ-9/2024"},
        {"reference number", "6.0.2", {{"head", PublicHead}}, Where::Row, "Číslo jednací", "ČJ-5/2024",
         "Evidenčné číslo", "ČJ-5/2024"},
        {"classifiers", "6.0.2", {{"head", PublicHead}}, Where::Row, "Klasifikace dokladu", "K1, K2",
         "Klasifikácia dokladu", "K1, K2"},
        {"consolidator", "5.1", {{"head", PublicHead}}, Where::Row, "Cílový konsolidátor", "0300",
         "Cieľový konsolidátor", "0300"},
        {"client on consolidator", "6.0.2", {{"head", PublicHead}}, Where::Row, "Klient u konsolidátora", "KL-77",
         "Klient u konsolidátora", "KL-77"},
        {"order's public data", "6.0.2", {{"refs", HeaderRefs6}}, Where::Row, "Objednávky",
         "OBJ-1, externí číslo EXT-2, ze dne 2. 1. 2024, externí ze dne 1. 1. 2024, ID datové zprávy ds-o, spisová "
         "značka SZ-O, číslo jednací CJ-O",
         "Objednávky",
         "OBJ-1, externé číslo EXT-2, zo dňa 2. 1. 2024, externé zo dňa 1. 1. 2024, ID dátovej správy ds-o, spisová "
         "značka SZ-O, evidenčné číslo CJ-O"},
        {"contract's public data", "6.0.2", {{"refs", HeaderRefs6}}, Where::Row, "Smlouva",
         "SML-3, ze dne 1. 1. 2023, na dobu neurčitou, ID datové zprávy ds-c", "Zmluva",
         "SML-3, zo dňa 1. 1. 2023, na dobu neurčitú, ID dátovej správy ds-c"},
        // Tax numbers by their scheme; the register's date labelled.
        {"VAT number", "6.0.2", {{"supplier", TaxSchemes}}, Where::Row, "DIČ", "CZ12345678", "IČ DPH", "CZ12345678"},
        {"tax number", "5.3.1", {{"supplier", TaxSchemes}}, Where::Row, "Daňové číslo", "2020123456", "DIČ",
         "2020123456"},
        {"register", "6.0.2", {{"supplier", TaxSchemes}}, Where::Row, "Zápis", "KS Praha, C 123, ze dne 1. 2. 2003",
         "Zápis", "KS Praha, C 123, zo dňa 1. 2. 2003"},
        // Means of payment, dates as written, the earliest due date, a bank code without an account.
        {"cash on delivery", "6.0.2", {{"payment", TwoPayments}}, Where::Row, "Forma úhrady", "Dobírkou",
         "Forma úhrady", "Dobierkou"},
        {"earliest due date", "6.0.2", {{"payment", TwoPayments}}, Where::Row, "Datum splatnosti", "20. 1. 2024",
         "Dátum splatnosti", "20. 1. 2024"},
        {"no month 13", "6.0.2", {{"issued", "<IssueDate>2024-13-15</IssueDate>"}}, Where::Row, "Datum vystavení",
         "2024-13-15", "Dátum vystavenia", "2024-13-15"},
        {"no date", "5.3.1", {{"issued", "<IssueDate>2024-ab-01</IssueDate>"}}, Where::Row, "Datum vystavení",
         "2024-ab-01", "Dátum vystavenia", "2024-ab-01"},
        {"bank code alone", "6.0.2", {{"payment", TwoPayments}}, Where::Row, "Kód banky", "0300", "Kód banky", "0300"},
        {"no account number", "6.0.2", {{"payment", TwoPayments}}, Where::NoRow, "Číslo účtu", "", "Číslo účtu", ""},
        {"no payment data", "6.0.2", {{"payment", ""}}, Where::Heading, "Platební údaje", "no", "Platobné údaje",
         "no"},
        {"payment data", "6.0.2", {}, Where::Heading, "Platební údaje", "yes", "Platobné údaje", "yes"},
    };
    return cases;
}

std::string Shown(const std::vector<std::string>& values)
{
    return values.empty() ? std::string("(none)") : values.front();
}
} // namespace

TEST(CsReportFieldsTest, EachValueStandsAtItsLabel)
{
    AppTest::ScratchFolder scratch;
    for (const Case& c : Cases())
    {
        const std::string path = scratch.Write("case.isdoc", Document(c.version, c.slots));
        for (const Template& xsl : Templates)
        {
            SCOPED_TRACE(std::string(c.group) + " / " + xsl.path);
            const Page page(Transform(path, xsl.path));
            ASSERT_TRUE(page.Parsed());
            const std::string label = xsl.sk ? c.labelSk : c.labelCs;
            const std::string value = xsl.sk ? c.valueSk : c.valueCs;
            switch (c.where)
            {
            case Where::Row:
                EXPECT_EQ(value, Shown(page.Row(label))) << label;
                break;
            case Where::NoRow:
                EXPECT_TRUE(page.Row(label).empty()) << label << ": " << Shown(page.Row(label));
                break;
            case Where::LineNote:
                EXPECT_EQ(value, Shown(page.LineNote(label))) << label;
                break;
            case Where::Title:
                EXPECT_EQ(value + " FV-1", Shown(page.Texts("//h1"))) << label;
                break;
            case Where::Heading:
                EXPECT_EQ(value == "yes", !page.Texts("//h2[normalize-space(.) = '" + label + "']").empty());
                break;
            }
        }
    }
}

TEST(CsReportFieldsTest, LineReferencesShowTheDocumentOfTheirOwnKind)
{
    // Ids are unique only within each kind's list: the order, delivery note, corrected document and contract of a
    // valid document all have the id "1", and each line names all four. Each line shows each reference with its own
    // kind's document only, on the program's page and on xsltproc's.
    AppTest::ScratchFolder scratch;
    const std::string path = scratch.Write("same-id.isdoc", AppTest::SameIdReferencesDocument());
    CsXmlDocPtr doc(new CsXmlDoc(CString(path)));
    ASSERT_TRUE(doc->Load());
    doc->AddXsdFilePath(CString(std::string(VELMORA_SHARED_DIR) + "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd"));
    ASSERT_EQ(1, doc->Validate()) << "the document is valid";
    const struct
    {
        const char* labelCs;
        const char* valueCs;
        const char* labelSk;
        const char* valueSk;
    } kinds[] = {
        {"Objednávka:", "OBJ-777, ze dne 15. 3. 2021, řádek 7", "Objednávka:", "OBJ-777, zo dňa 15. 3. 2021, riadok 7"},
        {"Dodací list:", "DL-1/2021, ze dne 1. 4. 2021, řádek 4",
         "Dodací list:", "DL-1/2021, zo dňa 1. 4. 2021, riadok 4"},
        {"Opravovaný doklad:", "FV-90/2021, řádek 3", "Opravovaný doklad:", "FV-90/2021, riadok 3"},
        {"Smlouva:", "SML-5, ze dne 1. 1. 2020, odstavec 4.2", "Zmluva:", "SML-5, zo dňa 1. 1. 2020, odsek 4.2"},
    };
    const bool xsltproc = AppTest::HaveXsltproc();
    for (const Template& xsl : Templates)
    {
        for (const bool program : {true, false})
        {
            if (!program && !xsltproc)
            {
                continue;
            }
            SCOPED_TRACE(std::string(xsl.path) + (program ? " / program" : " / xsltproc"));
            const Page page(program ? Transform(path, xsl.path)
                                    : AppTest::XsltprocPage(path, DataDir + "/" + xsl.path));
            ASSERT_TRUE(page.Parsed());
            for (const auto& kind : kinds)
            {
                // The sample's first line has no references; each of the other ten names all four.
                EXPECT_EQ(std::vector<std::string>(10, xsl.sk ? kind.valueSk : kind.valueCs),
                          page.AllLinesNotes(xsl.sk ? kind.labelSk : kind.labelCs));
            }
        }
    }
}

TEST(CsReportFieldsTest, LineAmountsStandInTheirColumns)
{
    // The base, VAT and total of a line in their own columns, each cell holding one amount only.
    AppTest::ScratchFolder scratch;
    const std::string path = scratch.Write("line.isdoc", Document("6.0.2", {}));
    for (const Template& xsl : Templates)
    {
        SCOPED_TRACE(xsl.path);
        const Page page(Transform(path, xsl.path));
        EXPECT_EQ("2", page.LineCell(xsl.sk ? "Množstvo" : "Množství"));
        EXPECT_EQ("100,00", page.LineCell("Cena za MJ"));
        EXPECT_EQ("200,00", page.LineCell("Základ"));
        EXPECT_EQ("42,00", page.LineCell("DPH"));
        EXPECT_EQ("242,00", page.LineCell(xsl.sk ? "Celkom CZK" : "Celkem CZK"));
    }
}

TEST(CsReportFieldsTest, NotesKeepTheirLineBreaks)
{
    AppTest::ScratchFolder scratch;
    const std::string path = scratch.Write(
        "notes.isdoc", Document("6.0.2", {{"note", "<Note>První řádek\nDruhý řádek</Note>"},
                                          {"linenote", "<Note>Dodáno\nve dvou dnech</Note>"}}));
    for (const Template& xsl : Templates)
    {
        SCOPED_TRACE(xsl.path);
        const Page page(Transform(path, xsl.path));
        EXPECT_EQ("První řádek\nDruhý řádek", Shown(page.Texts("//div[@class='section']/div[@class='note']", true)));
        EXPECT_EQ("Dodáno\nve dvou dnech", Shown(page.Texts("//td/div[@class='note']", true)));
    }
    // The page's style keeps the breaks of both.
    const std::string html = Transform(path, "Xsl/QvnReport.xsl");
    EXPECT_NE(std::string::npos, html.find(".note, table.lines td .note { white-space: pre-wrap; }"));
}

TEST(CsReportFieldsTest, AmountColumnsAreAsWideAsTheirAmounts)
{
    // A large invoice's amounts: each number column's width, in "0" characters, holds the longest total of its
    // kind (digits a character each, the narrower comma and group spaces half of one), so amounts never run into
    // each other; the table may grow wider than the window, and the whole page then scrolls.
    AppTest::ScratchFolder scratch;
    const std::string path = scratch.Write(
        "large.isdoc",
        Document("6.0.2", {{"lineamount", "911400.00"}, {"totalbase", "911400.00"}, {"totalvat", "191394.00"},
                           {"total", "1102794.00"}}));
    for (const Template& xsl : Templates)
    {
        SCOPED_TRACE(xsl.path);
        const std::string html = Transform(path, xsl.path);
        const Page page(html);
        const std::vector<std::string> widths =
            page.Texts("(//table[@class='lines'])[1]/colgroup/col/@style");
        ASSERT_EQ(7u, widths.size()); // the description's column takes the rest
        const auto chars = [](const std::string& style) { return std::atoi(style.c_str() + style.find('(') + 1); };
        EXPECT_GE(chars(widths[4]), 8 + 2);  // 911 400,00: base
        EXPECT_GE(chars(widths[5]), 8 + 2);  // 191 394,00: VAT
        EXPECT_GE(chars(widths[6]), 9 + 2);  // 1 102 794,00: total
        // The sheet is as wide as the table at least, and no box inside it scrolls on its own.
        EXPECT_NE(std::string::npos, html.find("table.lines, div.lines div.g { min-width: calc("));
        EXPECT_NE(std::string::npos, html.find(".sheet { max-width: max(190mm, calc("));
        EXPECT_EQ(std::string::npos, html.find("overflow-x: auto"));
    }
}

TEST(CsReportFieldsTest, LabelsWithoutValuesAreLeftOut)
{
    // No version, no UUID, no currency: neither "Verze ISDOC", "UUID" nor "Doklad je vystaven v měně" stands alone.
    AppTest::ScratchFolder scratch;
    std::string xml = Document("6.0.2", {{"payment", ""}});
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {" version=\"6.0.2\"", ""}, {"<UUID>U-0</UUID>", "<UUID></UUID>"},
             {"<LocalCurrencyCode>CZK</LocalCurrencyCode>", "<LocalCurrencyCode/>"}})
    {
        xml.replace(xml.find(from), from.size(), to);
    }
    const std::string path = scratch.Write("empty.isdoc", xml);
    for (const Template& xsl : Templates)
    {
        SCOPED_TRACE(xsl.path);
        const Page page(Transform(path, xsl.path));
        EXPECT_EQ("", Shown(page.Texts("//div[@class='meta']")));
        EXPECT_EQ("", Shown(page.Texts("//div[@class='foot']")));
        EXPECT_TRUE(page.Texts("//div[@class='banner']").empty());
    }
}

TEST(CsReportFieldsTest, LineAmountsLongerThanTheTotalsWidenTheirColumns)
{
    // Lines that cancel each other out: a line's base longer than the document's totals, and a unit price with VAT
    // of four decimals beside small totals. Their columns are as wide as they need, also where that line is the last
    // of 1,500 lines and all the others are as short as the totals.
    AppTest::ScratchFolder scratch;
    std::string xml = Document("6.0.2", {{"lineamount", "-911400.00"},
                                         {"amounts", "<UnitPriceTaxInclusive>1102.7940</UnitPriceTaxInclusive>"}});
    const std::string path = scratch.Write("cancelling.isdoc", xml);
    const std::string plain = Document("6.0.2", {});
    const std::size_t from = plain.find("<InvoiceLine>");
    const std::string shortLine = plain.substr(from, plain.find("</InvoiceLines>") - from);
    std::string before;
    for (int i = 0; i < 1499; ++i)
    {
        before += shortLine;
    }
    xml.insert(xml.find("<InvoiceLine>"), before);
    const std::string longPath = scratch.Write("cancelling-last-of-many.isdoc", xml);
    for (const std::string& document : {path, longPath})
    {
        SCOPED_TRACE(document);
        const Page page(Transform(document, "Xsl/QvnReport.xsl"));
        const std::vector<std::string> widths = page.Texts("(//table[@class='lines'])[1]/colgroup/col/@style");
        ASSERT_EQ(7u, widths.size());
        const auto chars = [](const std::string& style) { return std::atoi(style.c_str() + style.find('(') + 1); };
        EXPECT_GE(chars(widths[2]), 8 + 1);     // 1 102,7940: price
        EXPECT_GE(chars(widths[4]), 1 + 8 + 2); // −911 400,00: base
    }
}

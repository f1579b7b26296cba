// SPDX-License-Identifier: MIT
#include "IsDocFillerMakers.h"
#include "IsDocIoTestSupport.h"
#include "isdoc/model/CsDeliveryReferences.h"
#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "isdoc/model/CsIDOriginalDocRef.h"
#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "isdoc/model/CsInvoiceLines.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsOrderReferences.h"
#include "isdoc/model/CsOriginalDocReferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Round-trip tests for order, delivery note and original document references, at invoice level and
// on invoice lines, in the 5.x and 6.x forms. RefDocument holds an invoice model and a factory
// whose m_pSource is the XML document in use: the input after BeginRead, a new output document
// after BeginWrite. Read points the object's own filler at a node and loads the object; Write
// points a newly fetched filler at a target element and saves it. In a round trip the read must
// come first, because the expected output is built from what the model then holds.
const CsISDOCVersion k52(5, 2, 0);
// Between 5.2.0 and 5.3.1 the invoice-level date stops being mandatory, so a missing one is
// written as 1899-12-30 by the former and left out by the latter. On an order line both still
// write it.
const CsISDOCVersion k531(5, 3, 1);
// In the 6.x form an invoice-level reference carries its key in the "id" attribute, and a line
// reference names that key in "ref".
const CsISDOCVersion k602(6, 0, 2);

// One document with the reference fillers of its version plugged in.
struct RefDocument : IoTestDocument
{
    explicit RefDocument(const CsISDOCVersion& version) : IoTestDocument(version)
    {
        // The maker has to be in place before a model object is asked for its filler, so it is set
        // as soon as the base has built the factory.
        m_pFactory->m_Maker = MakeReferenceFiller;
    }

    // The default namespace depends on the factory's version and applies to each element of the
    // fragment. An XPath step without a prefix matches only elements in no namespace, which is why
    // the paths used on the input say "inv:OrderReference" and not "OrderReference".
    std::string Wrap(const std::string& fragment)
    {
        return std::string("<Invoice xmlns='") + IsdocNamespace(m_pFactory->GetDocumentVersion()) + "'>" + fragment +
               "</Invoice>";
    }

    // Reads object through its own filler from the element the XPath selects in the source.
    int Read(CsIsDocBase* object, const std::string& fragment, const char* xpath)
    {
        CsXmlDocPtr source = BeginRead(Wrap(fragment));
        CsXmlNodePtr node = source->SelectNode(xpath);
        // A non-fatal check, because ASSERT macros can only be used in functions returning void.
        // The message shows the XPath that found nothing.
        EXPECT_NE(nullptr, node.Ptr()) << xpath;
        CsIsDocFillerPtr filler = object->GetInstanceFiller();
        // The node is set before loading, so the filler reads exactly this element and does not
        // have to find one by itself.
        CsIsDocXmlFillerBase::FromFiller(filler)->SetCurrentNode(node);
        return object->LoadInstance(filler);
    }

    // Writes object through its own filler into a new document: below "Invoice/<container>" when a
    // container is named, and into the element itself when it is "Invoice/<container>/<element>".
    std::string Write(CsIsDocBase* object, const char* container, const char* element = nullptr)
    {
        // BeginWrite comes before GetInstanceFiller, so that the factory already holds the new
        // document when the filler is fetched.
        BeginWrite();
        CsXmlNodePtr target = AppendChildNamed(Root(), container);
        // Without an element name the filler adds its own element below the container. With one,
        // the element exists already and the filler only puts content into it.
        if (element)
        {
            target = AppendChildNamed(target, element);
        }
        CsIsDocFillerPtr filler = object->GetInstanceFiller();
        CsIsDocXmlFillerBase::FromFiller(filler)->SetCurrentNode(target);
        EXPECT_EQ(1, object->WriteInstance(filler));
        return XmlText(m_pFactory->m_pSource);
    }

    // Returns the appended node, so calls can be chained to build nested elements: Root(), then
    // "InvoiceLine", then "OriginalDocumentReference". It is static because it needs nothing but
    // the parent.
    static CsXmlNodePtr AppendChildNamed(CsXmlNodePtr parent, const char* name)
    {
        return parent->AppendChild(parent->CreateFreeElement(name));
    }
};

// Turns a date into text that can be compared with a literal: 5 March 2024 gives "2024-03-05". The
// status is tested first, since year, month and day mean nothing for a date that is not valid. The
// zero date is a valid COleDateTime and gives "1899-12-30", so it stays distinct from "invalid".
std::string DateText(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
    {
        return "invalid";
    }
    // A date with a four-digit year takes 10 characters and the terminator, 11 of the 16.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

// One row of the invoice-level order test: the XML read, the model values expected after loading,
// and the XML expected after writing. "in" and "out" hold the reference element alone; the test
// adds the list and the invoice around them.
struct OrderCase
{
    const char* name;
    CsISDOCVersion version;
    const char* in;
    // What the model holds: sales order id, external id, date, key, number.
    const char* salesOrderId;
    const char* externalOrderId;
    const char* issueDate;
    const char* key;
    // The key read as a number: "7" gives 7, while "Obj1" and a missing id both give 0. The number
    // alone therefore cannot tell those two apart, and the key text is checked as well.
    long number;
    const char* out;
};
} // namespace

TEST(CsIDOrderReferenceFillerTest, InvoiceLevelRoundTripsInEveryVersionForm)
{
    // The rows differ in what happens to absent children. With only SalesOrderID S1 given, 5.2
    // writes an empty ExternalOrderID and the zero date, 5.3.1 writes the empty ExternalOrderID
    // without a date, and 6.0.2 writes neither. An unparsable date such as "yesterday" leaves the
    // model date invalid, yet loading still returns 1 and the other fields are kept. The UUID
    // child in the 6.0.2 row is not written back.
    const OrderCase cases[] = {
        {"5.2 present", k52,
         "<OrderReference><SalesOrderID>S1</SalesOrderID><ExternalOrderID>E1</ExternalOrderID>"
         "<IssueDate>2024-03-05</IssueDate></OrderReference>",
         "S1", "E1", "2024-03-05", "", 0,
         "<OrderReference><SalesOrderID>S1</SalesOrderID><ExternalOrderID>E1</ExternalOrderID>"
         "<IssueDate>2024-03-05</IssueDate></OrderReference>"},
        // Before 5.3 the schema requires the date: the zero date stands in for a missing one.
        {"5.2 missing", k52, "<OrderReference><SalesOrderID>S1</SalesOrderID></OrderReference>", "S1", "", "1899-12-30",
         "", 0,
         "<OrderReference><SalesOrderID>S1</SalesOrderID><ExternalOrderID/><IssueDate>1899-12-30</IssueDate>"
         "</OrderReference>"},
        {"5.3.1 missing date stays missing", k531, "<OrderReference><SalesOrderID>S1</SalesOrderID></OrderReference>",
         "S1", "", "1899-12-30", "", 0,
         "<OrderReference><SalesOrderID>S1</SalesOrderID><ExternalOrderID/></OrderReference>"},
        {"6.0.2 text id kept", k602,
         "<OrderReference id='Obj1'><SalesOrderID>S1</SalesOrderID><ExternalOrderID>E1</ExternalOrderID>"
         "<IssueDate>2024-03-05</IssueDate><UUID>ignored</UUID></OrderReference>",
         "S1", "E1", "2024-03-05", "Obj1", 0,
         "<OrderReference id=\"Obj1\"><SalesOrderID>S1</SalesOrderID><ExternalOrderID>E1</ExternalOrderID>"
         "<IssueDate>2024-03-05</IssueDate></OrderReference>"},
        {"6.0.2 number id", k602, "<OrderReference id='7'><SalesOrderID>S1</SalesOrderID></OrderReference>", "S1", "",
         "1899-12-30", "7", 7, "<OrderReference id=\"7\"><SalesOrderID>S1</SalesOrderID></OrderReference>"},
        {"6.0.2 missing id is not written as 0", k602,
         "<OrderReference><SalesOrderID>S1</SalesOrderID></OrderReference>", "S1", "", "1899-12-30", "", 0,
         "<OrderReference><SalesOrderID>S1</SalesOrderID></OrderReference>"},
        {"6.0.2 malformed date left out", k602,
         "<OrderReference id='A'><SalesOrderID>S1</SalesOrderID><IssueDate>yesterday</IssueDate></OrderReference>",
         "S1", "", "invalid", "A", 0, "<OrderReference id=\"A\"><SalesOrderID>S1</SalesOrderID></OrderReference>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets a new document, so neither the invoice nor the factory carries anything
        // over from the row before.
        RefDocument doc(c.version);
        CsOrderRefPtr reference;
        // The reference is added to the invoice before it is read, and the same pointer is used
        // afterwards for the checks and for writing.
        doc.m_pInvoice->GetOrderReferences()->Add(reference);
        // Fatal on failure, because the checks below would otherwise compare the values of an
        // object that was not loaded.
        ASSERT_EQ(1, doc.Read(reference.Ptr(), std::string("<OrderReferences>") + c.in + "</OrderReferences>",
                              "//inv:OrderReferences/inv:OrderReference"));
        EXPECT_EQ(1, reference->IsFilled());
        EXPECT_STREQ(c.salesOrderId, reference->GetSalesOrderId().GetString());
        EXPECT_STREQ(c.externalOrderId, reference->GetExternalOrderId().GetString());
        EXPECT_EQ(c.issueDate, DateText(reference->GetIssueDate()));
        EXPECT_STREQ(c.key, reference->GetKey().GetString());
        EXPECT_EQ(c.number, reference->GetId());
        // The expected text names no namespace, although the input had one. It is compared as a
        // whole, so an extra empty child or attribute fails the row as surely as a missing one.
        EXPECT_EQ(std::string("<Invoice><OrderReferences>") + c.out + "</OrderReferences></Invoice>",
                  doc.Write(reference.Ptr(), "OrderReferences"));
    }
}

TEST(CsIDDeliveryRefFillerTest, InvoiceLevelRoundTripsInEveryVersionForm)
{
    // Here GetId returns the text of the ID child, such as "D1", and GetUniqueId the number taken
    // from the "id" attribute. For order references the number comes from GetId, so the two
    // classes must not be checked alike.
    struct DeliveryCase
    {
        const char* name;
        CsISDOCVersion version;
        const char* in;
        const char* id;
        const char* key;
        long number;
        const char* out;
    };
    // The same date rule as for orders: with ID D1 alone, 5.2 adds 1899-12-30 and 5.3.1 adds
    // nothing. In the last row the empty ID is still written as an empty element, while id '12'
    // gives both the key "12" and the number 12.
    const DeliveryCase cases[] = {
        {"5.2 missing date written as the zero date", k52, "<DeliveryNoteReference><ID>D1</ID></DeliveryNoteReference>",
         "D1", "", 0, "<DeliveryNoteReference><ID>D1</ID><IssueDate>1899-12-30</IssueDate></DeliveryNoteReference>"},
        {"5.3.1 missing date stays missing", k531, "<DeliveryNoteReference><ID>D1</ID></DeliveryNoteReference>", "D1",
         "", 0, "<DeliveryNoteReference><ID>D1</ID></DeliveryNoteReference>"},
        {"6.0.2 with id and date", k602,
         "<DeliveryNoteReference id='DL1'><ID>D1</ID><IssueDate>2013-02-28</IssueDate></DeliveryNoteReference>", "D1",
         "DL1", 0,
         "<DeliveryNoteReference id=\"DL1\"><ID>D1</ID><IssueDate>2013-02-28</IssueDate></DeliveryNoteReference>"},
        {"6.0.2 empty ID kept empty", k602, "<DeliveryNoteReference id='12'><ID/></DeliveryNoteReference>", "", "12",
         12, "<DeliveryNoteReference id=\"12\"><ID/></DeliveryNoteReference>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefDocument doc(c.version);
        CsDeliveryRefPtr reference;
        doc.m_pInvoice->GetDeliveryReferences()->Add(reference);
        ASSERT_EQ(1, doc.Read(reference.Ptr(),
                              std::string("<DeliveryNoteReferences>") + c.in + "</DeliveryNoteReferences>",
                              "//inv:DeliveryNoteReferences/inv:DeliveryNoteReference"));
        EXPECT_STREQ(c.id, reference->GetId().GetString());
        EXPECT_STREQ(c.key, reference->GetKey().GetString());
        EXPECT_EQ(c.number, reference->GetUniqueId());
        // The filler adds the DeliveryNoteReference element below the list itself, so only the
        // list is named as the target.
        EXPECT_EQ(std::string("<Invoice><DeliveryNoteReferences>") + c.out + "</DeliveryNoteReferences></Invoice>",
                  doc.Write(reference.Ptr(), "DeliveryNoteReferences"));
    }
}

TEST(CsIDOriginalDocRefFillerTest, FiveSelectsItsOwnElementAndSixUsesTheList)
{
    {
        RefDocument doc(k52);
        CsOriginalDocRefPtr reference;
        doc.m_pInvoice->GetOriginalDocReferences()->Add(reference);
        // The 5.x element stands directly below the invoice, with no list around it. BeginRead is
        // used without setting a current node, so that the filler has to find the element.
        doc.BeginRead(doc.Wrap("<OriginalDocumentReference><ID>F1</ID><IssueDate>2024-01-31</IssueDate>"
                               "</OriginalDocumentReference>"));
        // LoadInstance without a filler argument exercises the filler's own selection, which the
        // Read helper bypasses by setting the node.
        ASSERT_EQ(1, reference->LoadInstance());
        EXPECT_EQ(1, reference->IsFilled());
        EXPECT_STREQ("F1", reference->GetId().GetString());
        EXPECT_EQ("2024-01-31", DateText(reference->GetIssueDate()));
        // Written into the invoice element it creates, without an empty "UUID".
        doc.BeginWrite();
        ASSERT_EQ(1, reference->WriteInstance());
        EXPECT_EQ("<Invoice><OriginalDocumentReference><ID>F1</ID><IssueDate>2024-01-31</IssueDate>"
                  "</OriginalDocumentReference></Invoice>",
                  XmlText(doc.m_pFactory->m_pSource));
    }
    {
        // In 6.x the same reference sits in a list and carries a key. The empty ID and the UUID
        // must both come back, the UUID with the same upper-case digits and without braces.
        RefDocument doc(k602);
        CsOriginalDocRefPtr reference;
        doc.m_pInvoice->GetOriginalDocReferences()->Add(reference);
        ASSERT_EQ(1, doc.Read(reference.Ptr(),
                              "<OriginalDocumentReferences><OriginalDocumentReference id='OrigDoc'><ID/>"
                              "<UUID>7B4C5BE0-288C-11D2-8E62-004095452B84</UUID></OriginalDocumentReference>"
                              "</OriginalDocumentReferences>",
                              "//inv:OriginalDocumentReference"));
        EXPECT_STREQ("OrigDoc", reference->GetKey().GetString());
        EXPECT_EQ("<Invoice><OriginalDocumentReferences><OriginalDocumentReference id=\"OrigDoc\"><ID/>"
                  "<UUID>7B4C5BE0-288C-11D2-8E62-004095452B84</UUID></OriginalDocumentReference>"
                  "</OriginalDocumentReferences></Invoice>",
                  doc.Write(reference.Ptr(), "OriginalDocumentReferences"));
        // Without a list element the 6.x filler neither selects nor creates one.
        CsOriginalDocRefPtr unlisted;
        doc.m_pInvoice->GetOriginalDocReferences()->Add(unlisted);
        // Marked as filled by hand because nothing was read into it. This way the empty output
        // comes from the absent list and not from an unfilled reference.
        unlisted->SetFilled();
        doc.BeginWrite();
        // The result is 1 although nothing is written, so a return value of 1 does not prove that
        // an element was added. The text comparison below shows that.
        EXPECT_EQ(1, unlisted->WriteInstance());
        EXPECT_EQ("<Invoice/>", XmlText(doc.m_pFactory->m_pSource));
    }
}

// Line references: the 5.x form repeats the reference's content, the 6.x form points to it by key.
TEST(CsIDLineReferenceFillersTest, RoundTripsInTheFormOfTheVersion)
{
    // One row for any of the three line references. "kind" chooses the model class and the XPath
    // in the loop; lineId and key are what all three classes have in common.
    struct LineCase
    {
        const char* name;
        CsISDOCVersion version;
        const char* kind; // "order", "delivery", "original"
        const char* in;
        const char* lineId;
        const char* key;
        const char* out;
    };
    // In the 5.x rows the key is empty, because the line repeats the reference's data and has no
    // "ref". In the 6.x rows the line holds only "ref" and LineID. The 5.2 original document row
    // has no date and gets none, unlike the 5.3.1 order row, where the zero date is filled in.
    const LineCase cases[] = {
        {"5.2 order", k52, "order",
         "<OrderReference><SalesOrderID>S</SalesOrderID><ExternalOrderID>E</ExternalOrderID>"
         "<IssueDate>2024-01-02</IssueDate><LineID>3</LineID></OrderReference>",
         "3", "",
         "<OrderReference><SalesOrderID>S</SalesOrderID><ExternalOrderID>E</ExternalOrderID>"
         "<IssueDate>2024-01-02</IssueDate><LineID>3</LineID></OrderReference>"},
        // The line form requires the date in every 5.x schema.
        {"5.3.1 order without date", k531, "order",
         "<OrderReference><SalesOrderID>S</SalesOrderID><ExternalOrderID/><LineID>3</LineID></OrderReference>", "3", "",
         "<OrderReference><SalesOrderID>S</SalesOrderID><ExternalOrderID/><IssueDate>1899-12-30</IssueDate>"
         "<LineID>3</LineID></OrderReference>"},
        {"6.0.2 order", k602, "order", "<OrderReference ref='Obj1'><LineID>1</LineID></OrderReference>", "1", "Obj1",
         "<OrderReference ref=\"Obj1\"><LineID>1</LineID></OrderReference>"},
        {"5.2 delivery", k52, "delivery",
         "<DeliveryNoteReference><ID>D</ID><IssueDate>2024-01-02</IssueDate><LineID>4</LineID></DeliveryNoteReference>",
         "4", "",
         "<DeliveryNoteReference><ID>D</ID><IssueDate>2024-01-02</IssueDate><LineID>4</LineID></"
         "DeliveryNoteReference>"},
        {"6.0.2 delivery", k602, "delivery",
         "<DeliveryNoteReference ref='7'><LineID>1</LineID></DeliveryNoteReference>", "1", "7",
         "<DeliveryNoteReference ref=\"7\"><LineID>1</LineID></DeliveryNoteReference>"},
        {"5.2 original", k52, "original",
         "<OriginalDocumentReference><ID>F1</ID><LineID>2</LineID></OriginalDocumentReference>", "2", "",
         "<OriginalDocumentReference><ID>F1</ID><LineID>2</LineID></OriginalDocumentReference>"},
        {"6.0.2 original", k602, "original",
         "<OriginalDocumentReference ref='OrigDoc'><LineID>2</LineID></OriginalDocumentReference>", "2", "OrigDoc",
         "<OriginalDocumentReference ref=\"OrigDoc\"><LineID>2</LineID></OriginalDocumentReference>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefDocument doc(c.version);
        CsInvoiceLinePtr line;
        doc.m_pInvoice->GetInvoiceLines()->Add(line);
        // The input nests the line in InvoiceLines as a real document does. Write puts the line
        // directly below the invoice, which is why the expected text has no InvoiceLines element.
        const std::string in = std::string("<InvoiceLines><InvoiceLine>") + c.in + "</InvoiceLine></InvoiceLines>";
        const std::string kind = c.kind;
        std::string written;
        // The line supplies its own reference object of each kind, so nothing is added to a list
        // as on the invoice level. A kind other than "order" or "delivery" is handled as an
        // original document reference.
        if (kind == "order")
        {
            CsOrderReferenceExPtr reference = line->GetOrderReference();
            ASSERT_EQ(1, doc.Read(reference.Ptr(), in, "//inv:InvoiceLine/inv:OrderReference"));
            EXPECT_EQ(1, reference->IsFilled());
            EXPECT_STREQ(c.lineId, reference->GetLineId().GetString());
            EXPECT_STREQ(c.key, reference->GetKey().GetString());
            written = doc.Write(reference.Ptr(), "InvoiceLine");
        }
        else if (kind == "delivery")
        {
            CsDeliveryReferenceExPtr reference = line->GetDeliveryReference();
            ASSERT_EQ(1, doc.Read(reference.Ptr(), in, "//inv:InvoiceLine/inv:DeliveryNoteReference"));
            EXPECT_EQ(1, reference->IsFilled());
            EXPECT_STREQ(c.lineId, reference->GetLineId().GetString());
            EXPECT_STREQ(c.key, reference->GetKey().GetString());
            written = doc.Write(reference.Ptr(), "InvoiceLine");
        }
        else
        {
            CsOriginalDocRefExPtr reference = line->GetOriginalDocRef();
            ASSERT_EQ(1, doc.Read(reference.Ptr(), in, "//inv:InvoiceLine/inv:OriginalDocumentReference"));
            // Read completely, so written back.
            EXPECT_EQ(1, reference->IsFilled());
            EXPECT_STREQ(c.lineId, reference->GetLineId().GetString());
            EXPECT_STREQ(c.key, reference->GetKey().GetString());
            // Unlike the two other kinds, this filler is given the element itself. If only
            // "InvoiceLine" were named, the filler would not be pointed at the element this row
            // expects it to fill.
            written = doc.Write(reference.Ptr(), "InvoiceLine", "OriginalDocumentReference");
        }
        EXPECT_EQ(std::string("<Invoice><InvoiceLine>") + c.out + "</InvoiceLine></Invoice>", written);
    }
}

TEST(CsIDLineReferenceFillersTest, SixDeliveryFillerRefusesAnotherModelClass)
{
    RefDocument doc(k602);
    CsOrderRefPtr order;
    doc.m_pInvoice->GetOrderReferences()->Add(order);
    doc.BeginRead(doc.Wrap("<DeliveryNoteReference ref='7'><LineID>1</LineID></DeliveryNoteReference>"));
    // The filler is built directly, since asking the order for its own filler would give one that
    // matches its class. The mismatch can only be produced this way.
    CsIDDeliveryRefExV601Filler filler(doc.m_pFactory->m_pSource, doc.m_pFactory);
    // The XML fits the filler and only the model object is of the wrong class, so the 0 comes from
    // the class. The order must remain unfilled, and Save must leave the new document with nothing
    // but its root.
    EXPECT_EQ(0, filler.Fill(order.Ptr(), doc.m_pFactory->m_pSource->SelectNode("//inv:DeliveryNoteReference")));
    EXPECT_EQ(0, order->IsFilled());
    doc.BeginWrite();
    EXPECT_EQ(0, filler.Save(order.Ptr(), doc.Root()));
    EXPECT_EQ("<Invoice/>", XmlText(doc.m_pFactory->m_pSource));
}

// The references of a real 6.0.1 sample: text keys on the invoice level and on the lines that point to
// them, which must come back unchanged so that the schema's keys still match.
TEST(CsIDReferenceFillersTest, SampleReferencesKeepTheirKeys)
{
    std::ifstream file(std::string(VELMORA_SHARED_DIR) + "/isdoc/samples/dsig-demo_priklad.isdoc");
    // Stops here when the sample cannot be opened. Otherwise an empty text would be parsed and the
    // failure would show up far from its cause.
    ASSERT_TRUE(file.good());
    std::stringstream content;
    content << file.rdbuf();

    RefDocument doc(CsISDOCVersion(6, 0, 1));
    // This pointer is kept because the line reference is selected from the same source further
    // down, after the orders have been loaded.
    CsXmlDocPtr source = doc.BeginRead(content.str());
    CsXmlNodeList orders = source->SelectNodes("//inv:Invoice/inv:OrderReferences/inv:OrderReference");
    // The count is fatal on mismatch because references[0] and references[1] are indexed below.
    ASSERT_EQ(2, orders.GetCount());
    std::vector<CsOrderRefPtr> references;
    for (int i = 0; i < orders.GetCount(); ++i)
    {
        CsOrderRefPtr reference;
        doc.m_pInvoice->GetOrderReferences()->Add(reference);
        // Each reference gets its own filler set to its own node. The i-th entry of the vector
        // therefore belongs to the i-th OrderReference of the sample.
        CsIsDocFillerPtr filler = reference->GetInstanceFiller();
        CsIsDocXmlFillerBase::FromFiller(filler)->SetCurrentNode(orders.GetNode(i));
        ASSERT_EQ(1, reference->LoadInstance(filler));
        // The pointers are collected because the same two objects are written again at the end of
        // the test.
        references.push_back(reference);
    }
    EXPECT_STREQ("Obj1", references[0]->GetKey().GetString());
    EXPECT_STREQ("OP-111222/2011", references[0]->GetSalesOrderId().GetString());
    EXPECT_EQ("2013-01-03", DateText(references[0]->GetIssueDate()));
    EXPECT_STREQ("Obj2", references[1]->GetKey().GetString());

    CsInvoiceLinePtr line;
    doc.m_pInvoice->GetInvoiceLines()->Add(line);
    CsOriginalDocRefExPtr lineOriginal = line->GetOriginalDocRef();
    CsIsDocFillerPtr filler = lineOriginal->GetInstanceFiller();
    // The XPath picks the reference of the first line, positions counting from 1. The "OrigDoc" it
    // yields is the text of "ref", which has no numeric form and must be kept as text.
    CsIsDocXmlFillerBase::FromFiller(filler)->SetCurrentNode(
        source->SelectNode("//inv:InvoiceLine[1]/inv:OriginalDocumentReference"));
    ASSERT_EQ(1, lineOriginal->LoadInstance(filler));
    EXPECT_STREQ("OrigDoc", lineOriginal->GetKey().GetString());

    // Both references are written with their own keys: two "id" texts, never two id="0".
    doc.BeginWrite();
    // One list element serves both writers. Each adds its own OrderReference below it, so the
    // second does not replace the first.
    CsXmlNodePtr container = RefDocument::AppendChildNamed(doc.Root(), "OrderReferences");
    for (auto& reference : references)
    {
        CsIsDocFillerPtr writer = reference->GetInstanceFiller();
        CsIsDocXmlFillerBase::FromFiller(writer)->SetCurrentNode(container);
        ASSERT_EQ(1, reference->WriteInstance(writer));
    }
    const std::string written = XmlText(doc.m_pFactory->m_pSource);
    // Only the opening tags are searched for, because this test is about the keys. The whole text
    // is streamed on failure to show what was written instead.
    EXPECT_NE(std::string::npos, written.find("<OrderReference id=\"Obj1\">")) << written;
    EXPECT_NE(std::string::npos, written.find("<OrderReference id=\"Obj2\">")) << written;
}

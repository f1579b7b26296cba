// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocXmlFillerBase.h"

#include "IsDocIoTestSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDSupplier.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A filler that records what the dispatch hands it; its Save provokes an XML-layer failure on request.
class ProbeFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    // Stays null unless a test sets it, so the select step comes back empty and a write has to go
    // on to CreateElement.
    CsXmlNodePtr m_pSelectable;
    CsXmlNodePtr m_pCreatable;
    // The order of the virtual calls made by the dispatch. Select and create are logged as bare
    // words, fill and save with the node's name, so that one comparison checks both the order and
    // the node used.
    std::vector<std::string> m_lstCalls;
    bool m_bFailSave = false;

    CsXmlNodePtr SelectElement() override
    {
        m_lstCalls.push_back("select");
        return m_pSelectable;
    }
    CsXmlNodePtr CreateElement() override
    {
        m_lstCalls.push_back("create");
        return m_pCreatable;
    }
    // Reads nothing from the node. It logs the name, marks the object as filled and reports
    // success, so a result of 1 with no "fill" entry means that the dispatch never got here.
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override
    {
        m_lstCalls.push_back("fill " + std::string(node->GetNodeName().GetString()));
        object->SetFilled();
        return 1;
    }
    int Save(CsIsDocBase*, CsXmlNodePtr node) override
    {
        // The whole body runs inside CatchXmlErrors, which turns a failure of the XML layer into
        // the return value 0. A step moved out of the lambda would lose that conversion.
        return CatchXmlErrors(
            [&]
            {
                // Logged before the provoked failure, so a save that fails is on record too.
                m_lstCalls.push_back("save " + std::string(node->GetNodeName().GetString()));
                if (m_bFailSave)
                {
                    // An element below a leaf that holds text is refused by the XML layer.
                    CsXmlNodePtr leaf = AppendValueElement(node, "Leaf", CString("text"));
                    AppendEmptyElement(leaf, "Child");
                }
                return 1;
            });
    }
    CString GetElementName() override { return "InvoiceLine"; }

    using CsIsDocXmlFillerBase::AppendAttribute;
    using CsIsDocXmlFillerBase::AppendEmptyElement;
    using CsIsDocXmlFillerBase::AppendValueElement;

protected:
    // Accepts everything, as these tests exercise dispatch, writing and paths but not validation.
    int ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*) override { return 1; }
};

COleDateTime Date(int y, int m, int d)
{
    return COleDateTime(y, m, d, 0, 0, 0);
}
} // namespace

// The %1 in a template stands for the namespace prefix, which depends on whether the factory is
// reading or writing at the time of the call.
TEST(CsIsDocXmlFillerBaseTest, TemplatesTakeTheAliasOfTheFactory)
{
    IoTestDocument doc(CsISDOCVersion(6, 0, 2));
    ProbeFiller reading(doc.BeginRead("<Invoice xmlns='http://isdoc.cz/namespace/2013'><UUID>u</UUID></Invoice>"),
                        doc.m_pFactory);
    // Each %1 is replaced, not just the first: "//%1Invoice/%1UUID" becomes
    // "//inv:Invoice/inv:UUID". A template without a placeholder, such as "@id", passes through
    // unchanged.
    EXPECT_STREQ("//inv:Invoice/inv:UUID", reading.FormatXPath("//%1Invoice/%1UUID").GetString());
    EXPECT_STREQ("@id", reading.FormatXPath("@id").GetString());
    // Runs the formatted path against the document, which shows that the prefix is also bound to
    // the document's default namespace and is not just correct as text.
    EXPECT_STREQ("u", reading.GetXmlDoc()->GetText(reading.FormatXPath("//%1Invoice/%1UUID")).GetValue().GetString());

    // The same filler is asked again after the switch to writing and now gives no prefix. The
    // alias is therefore taken from the factory on each call, not kept from construction.
    doc.BeginWrite();
    EXPECT_STREQ("//Invoice/UUID", reading.FormatXPath("//%1Invoice/%1UUID").GetString());

    // With neither document nor factory the prefix is empty and the version falls back to 5.1,
    // while the filler with a factory reports the 6.0.2 given to the document.
    ProbeFiller orphan(CsXmlDocPtr(), nullptr);
    EXPECT_STREQ("Curr", orphan.FormatXPath("%1Curr").GetString());
    EXPECT_STREQ("5.1", orphan.GetDocumentVersion().ToString().GetString());
    EXPECT_STREQ("6.0.2", reading.GetDocumentVersion().ToString().GetString());
}

// Numbers and dates are written in the fixed ISDOC forms, also under a locale with a decimal comma.
TEST(CsIsDocXmlFillerBaseTest, AppendOperationsWriteOnlyWhatTheyShould)
{
    // Declared first so that the comma locale is in force for everything below and is the last
    // local to be destroyed.
    CzechLocale czech;
    IoTestDocument doc(CsISDOCVersion(5, 2, 0));
    doc.BeginWrite("R");
    ProbeFiller filler(doc.m_pFactory->m_pSource, doc.m_pFactory);

    Decimal amount;
    // The trailing zero is there on purpose: 1234.50 has to come out as 1234.5, with a dot and no
    // grouping.
    amount.Parse("1234.50");
    Decimal negative;
    negative.Parse("-1234.50");
    Decimal nullAmount;
    nullAmount.SetStatus(Decimal::null);
    Decimal invalidAmount;
    invalidAmount.SetStatus(Decimal::invalid);
    // COleDateTime counts in days, so 0.4 / 86400 is 0.4 seconds after the zero date. It is not
    // equal to zero as a number, yet it must be left out like the zero date.
    COleDateTime nearZero(0.4 / 86400.0);
    // Keeps a plausible date and changes just the status, so the case shows that the status alone
    // is enough to suppress the element.
    COleDateTime invalidDate = Date(2024, 3, 5);
    invalidDate.SetStatus(COleDateTime::invalid);

    struct AppendCase
    {
        const char* name;
        std::function<CsXmlNodePtr(CsXmlNodePtr parent)> append;
        const char* written; // nullptr: nothing written
    };
    // No amount is set on either object. They differ only in the filled mark, and that mark
    // decides whether AppendElement writes.
    CsIsDocPtr filled(new CsAmount());
    filled->SetFilled();
    CsIsDocPtr unfilled(new CsAmount());
    // The last argument of each append forces the element. With 0 an empty value is left out; with
    // 1 it is written anyway, so empty text gives <Note/> and the zero date gives 1899-12-30. A
    // null parent outweighs the force: nothing is written and null is returned.
    const AppendCase cases[] = {
        {"decimal", [&](CsXmlNodePtr p) { return filler.AppendDecimalElement(p, "A", amount, 0); }, "<A>1234.5</A>"},
        {"negative decimal", [&](CsXmlNodePtr p) { return filler.AppendDecimalElement(p, "A", negative, 0); },
         "<A>-1234.5</A>"},
        {"null decimal", [&](CsXmlNodePtr p) { return filler.AppendDecimalElement(p, "A", nullAmount, 0); }, nullptr},
        {"invalid decimal", [&](CsXmlNodePtr p) { return filler.AppendDecimalElement(p, "A", invalidAmount, 0); },
         nullptr},
        {"date", [&](CsXmlNodePtr p) { return filler.AppendDateElement(p, "D", Date(2024, 3, 5), "yyyy-MM-dd", 0); },
         "<D>2024-03-05</D>"},
        {"zero date", [&](CsXmlNodePtr p) { return filler.AppendDateElement(p, "D", COleDateTime(), "yyyy-MM-dd", 0); },
         nullptr},
        {"date 0.4 s after zero",
         [&](CsXmlNodePtr p) { return filler.AppendDateElement(p, "D", nearZero, "yyyy-MM-dd", 0); }, nullptr},
        {"invalid date", [&](CsXmlNodePtr p) { return filler.AppendDateElement(p, "D", invalidDate, "yyyy-MM-dd", 0); },
         nullptr},
        {"forced zero date",
         [&](CsXmlNodePtr p) { return filler.AppendDateElement(p, "D", COleDateTime(), "yyyy-MM-dd", 1); },
         "<D>1899-12-30</D>"},
        {"text", [&](CsXmlNodePtr p) { return filler.AppendTextElement(p, "Note", "a < b", 0); },
         "<Note>a &lt; b</Note>"},
        {"empty text", [&](CsXmlNodePtr p) { return filler.AppendTextElement(p, "Note", "", 0); }, nullptr},
        {"forced empty text", [&](CsXmlNodePtr p) { return filler.AppendTextElement(p, "Note", "", 1); }, "<Note/>"},
        {"filled object", [&](CsXmlNodePtr p) { return filler.AppendElement(p, filled.Ptr(), "E", 0); }, "<E/>"},
        {"unfilled object", [&](CsXmlNodePtr p) { return filler.AppendElement(p, unfilled.Ptr(), "E", 0); }, nullptr},
        {"null object", [&](CsXmlNodePtr p) { return filler.AppendElement(p, nullptr, "E", 0); }, nullptr},
        {"forced null object", [&](CsXmlNodePtr p) { return filler.AppendElement(p, nullptr, "E", 1); }, "<E/>"},
        {"null parent", [&](CsXmlNodePtr) { return filler.AppendTextElement(CsXmlNodePtr(), "Note", "x", 1); },
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new document for each case, so that the expected text contains nothing but that case's
        // element.
        CsXmlDocPtr target = doc.BeginWrite("R");
        ProbeFiller writer(target, doc.m_pFactory);
        CsXmlNodePtr made = c.append(doc.Root());
        // The returned node must agree with the output: null exactly when nothing was written, so
        // a caller can tell from it whether there is an element to go on with.
        EXPECT_EQ(c.written != nullptr, made.Ptr() != nullptr);
        EXPECT_EQ(c.written ? std::string("<R>") + c.written + "</R>" : std::string("<R/>"), XmlText(target));
    }
}

TEST(CsIsDocXmlFillerBaseTest, NumbersAndDatesAreReadInTheirFixedFormsUnderACommaLocale)
{
    CzechLocale czech;
    IoTestDocument doc(CsISDOCVersion(6, 0, 1));
    CsXmlDocPtr source = doc.BeginRead("<Invoice xmlns='http://isdoc.cz/namespace/2013'><A>1234.5</A><B>x1</B>"
                                       "<C xsi:nil='true' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'/>"
                                       "<E/><D>2024-03-05</D></Invoice>");
    ProbeFiller filler(source, doc.m_pFactory);
    CsXmlNodePtr root = source->GetDocumentRootElement();

    struct ReadCase
    {
        const char* name;
        const char* xpath;
        int status; // Decimal status after OptionalDecimal
        const char* text;
    };
    // Absence and bad content are kept apart. Nil, empty and missing elements all give the null
    // status, while "x1" gives invalid, so a malformed number cannot pass for one that was left
    // out.
    const ReadCase cases[] = {
        {"number", "%1A", Decimal::valid, "1234.5"},
        {"no number", "%1B", Decimal::invalid, nullptr},
        {"nil", "%1C", Decimal::null, nullptr},
        {"empty element", "%1E", Decimal::null, nullptr},
        {"missing element", "%1Missing", Decimal::null, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Decimal value = CsIsDocXmlFillerBase::OptionalDecimal(root->GetDecimal(filler.FormatXPath(c.xpath)));
        EXPECT_EQ(c.status, value.GetStatus());
        if (c.text)
        {
            // 1033 is the locale identifier of US English, which gives a dot here although the
            // process runs under the comma locale.
            EXPECT_STREQ(c.text, value.ToString(1033).GetString());
        }
    }
    // In 2024-03-05 day and month differ, so an exchange of the two would give day 3 and fail the
    // check below.
    const COleDateTime date = root->GetDateTime(filler.FormatXPath("%1D")).GetValue();
    EXPECT_EQ(2024, date.GetYear());
    EXPECT_EQ(5, date.GetDay());
}

// The node is looked for in a fixed order: the one set by the caller, then SelectElement, then
// CreateElement, the last for writing only. Each block uses its own filler, because a node once
// found is kept.
TEST(CsIsDocXmlFillerBaseTest, DispatchUsesTheGivenNodeElseSelectsElseCreates)
{
    IoTestDocument doc(CsISDOCVersion(5, 2, 0));
    CsXmlDocPtr target = doc.BeginWrite();
    CsXmlNodePtr root = doc.Root();
    // Two real elements with different names, so that the log shows which node reached Fill or
    // Save.
    CsXmlNodePtr made = root->AppendChild(root->CreateFreeElement("Made"));
    CsXmlNodePtr given = root->AppendChild(root->CreateFreeElement("Given"));
    CsIsDocPtr object(new CsAmount());
    // Needed for the write blocks, as WriteInstance skips an object that is not filled.
    object->SetFilled();

    {
        // The parent's node wins; nothing is selected.
        ProbeFiller* filler = new ProbeFiller(target, doc.m_pFactory);
        CsIsDocFillerPtr handle(filler);
        filler->SetCurrentNode(given);
        EXPECT_EQ(1, filler->LoadInstance(object.Ptr()));
        EXPECT_EQ(std::vector<std::string>({"fill Given"}), filler->m_lstCalls);
    }
    {
        // Writing without node: select, then create.
        ProbeFiller* filler = new ProbeFiller(target, doc.m_pFactory);
        CsIsDocFillerPtr handle(filler);
        // The selectable node stays null, so the select step fails and this one is used.
        filler->m_pCreatable = made;
        EXPECT_EQ(1, filler->WriteInstance(object.Ptr()));
        EXPECT_EQ(std::vector<std::string>({"select", "create", "save Made"}), filler->m_lstCalls);
        // The node stays for a second use.
        EXPECT_EQ(1, filler->WriteInstance(object.Ptr()));
        // The first write logged three calls and the second adds one, a save without a new select
        // or create: 3 + 1 = 4.
        EXPECT_EQ(4u, filler->m_lstCalls.size());
    }
    {
        // Reading without an element: nothing read, no failure.
        ProbeFiller* filler = new ProbeFiller(target, doc.m_pFactory);
        CsIsDocFillerPtr handle(filler);
        EXPECT_EQ(1, filler->LoadInstance(object.Ptr()));
        // No "create" entry: loading must not add elements to the document it reads, and an
        // element that is not there still counts as success.
        EXPECT_EQ(std::vector<std::string>({"select"}), filler->m_lstCalls);
    }
    {
        // An unfilled object is not written; a filler without factory touches nothing.
        ProbeFiller* filler = new ProbeFiller(target, doc.m_pFactory);
        CsIsDocFillerPtr handle(filler);
        filler->SetCurrentNode(given);
        CsIsDocPtr unfilled(new CsAmount());
        EXPECT_EQ(1, filler->WriteInstance(unfilled.Ptr()));
        ProbeFiller* orphan = new ProbeFiller(target, nullptr);
        CsIsDocFillerPtr orphanHandle(orphan);
        orphan->SetCurrentNode(given);
        EXPECT_EQ(1, orphan->WriteInstance(object.Ptr()));
        // Both fillers were given a node, so an empty log means that the write stopped before Save
        // and not that a node was lacking. Both calls still return 1.
        EXPECT_TRUE(filler->m_lstCalls.empty());
        EXPECT_TRUE(orphan->m_lstCalls.empty());
    }
}

TEST(CsIsDocXmlFillerBaseTest, AnXmlFailureInsideSaveGivesFalseAndKeepsWhatWasWritten)
{
    IoTestDocument doc(CsISDOCVersion(5, 2, 0));
    CsXmlDocPtr target = doc.BeginWrite();
    ProbeFiller* filler = new ProbeFiller(target, doc.m_pFactory);
    CsIsDocFillerPtr handle(filler);
    filler->m_bFailSave = true;
    filler->SetCurrentNode(doc.Root());
    CsIsDocPtr object(new CsAmount());
    object->SetFilled();
    // The refusal of the XML layer arrives here as 0, carried from CatchXmlErrors in Save through
    // WriteInstance, and not as an exception.
    EXPECT_EQ(0, filler->WriteInstance(object.Ptr()));
    // Nothing is rolled back. Leaf was appended before its child was refused, so it stays in the
    // document with its text.
    EXPECT_EQ("<Invoice><Leaf>text</Leaf></Invoice>", XmlText(target));
}

TEST(CsIsDocXmlFillerBaseTest, ValidationPathsAndChildFillers)
{
    IoTestDocument doc(CsISDOCVersion(5, 2, 0));
    CsXmlDocPtr target = doc.BeginWrite();
    ProbeFiller filler(target, doc.m_pFactory);
    // An empty parent path adds no leading slash, and an empty child name further down adds no
    // trailing one, so the results can be joined again without double separators.
    EXPECT_STREQ("InvoiceLine", filler.GetElementPath("").GetString());
    EXPECT_STREQ("p/InvoiceLine", filler.GetElementPath("p").GetString());
    EXPECT_STREQ("p/InvoiceLine/UUID", filler.GetChildPath("p", "UUID").GetString());
    EXPECT_STREQ("p/InvoiceLine", filler.GetChildPath("p", "").GetString());

    // A child's filler comes from the document's factory.
    CsSupplierPtr supplier = doc.m_pInvoice->GetSupplier();
    const CsIsDocFillerPtr childFiller = supplier->GetInstanceFiller();
    // Gives the XML filler behind the general handle, or null if there is none. ASSERT stops the
    // test here, before the next line relies on the handle.
    ASSERT_NE(nullptr, CsIsDocXmlFillerBase::FromFiller(childFiller));
    EXPECT_EQ(doc.m_pFactory, childFiller->GetFactory());
}

// SPDX-License-Identifier: MIT
#include "viewer/app/CsSchemaErrorTexts.h"

#include "AppTestSupport.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Record = CsXmlSchemaValidationException;

// A name or value of the document as a sentence quotes it: in quotes, isolated from the sentence around it.
std::string Q(const std::string& text)
{
    // The bytes are U+201E, the low opening quote, then U+2068, the first strong isolate, the
    // text, U+2069, which closes the isolate, and U+201C, the closing quote. The isolate marks sit
    // inside the quotes, and the expected sentences below are compared byte for byte, so their
    // order matters here as much as in the program's own text.
    return "\xE2\x80\x9E\xE2\x81\xA8" + text + "\xE2\x81\xA9\xE2\x80\x9C";
}

// Builds a record by hand, so the sentences can be tested without running a validator. The
// defaults leave attribute, value and expected names empty, and a case fills in just what its
// sentence needs.
Record Problem(int problem, const char* element, const char* attribute = "", const char* value = "",
               const std::vector<std::string>& expected = {})
{
    Record record(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, 12, 1, "Element 'x': an English message.");
    record.m_iSchemaProblem = problem;
    record.m_strSchemaElement = element;
    record.m_strSchemaAttribute = attribute;
    record.m_strSchemaValue = value;
    for (const std::string& name : expected)
    {
        // The names are added in the order given, and the sentence is expected to list them in
        // that same order.
        record.m_lstSchemaExpected.Add(CString(name));
    }
    return record;
}

// The resource manager is reached through static calls, so what a test sets in it would outlast
// that test. The fixture points it at the texts on the way in and puts it back on the way out.
// Choosing the language is left to each test.
class CsSchemaErrorTextsTest : public ::testing::Test
{
protected:
    // The folder is set before a test calls InitManager, so that the language texts are loaded
    // from the test's own directory.
    CsSchemaErrorTextsTest() { CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR); }
    ~CsSchemaErrorTextsTest() override
    {
        // A test may end with Slovak loaded. Czech is loaded again while the folder still points
        // at the texts, then the manager is released, and the folder is cleared last.
        CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech);
        CsISDOCResMgr::UninitializeManager();
        CsISDOCResMgr::SetResourceFolder(CString());
    }
};
} // namespace

// Every problem the validator finds has a sentence of its own in both languages, with the element, attribute and value
// of the document quoted; what the validator said otherwise gets a general one, and its English never shows.
TEST_F(CsSchemaErrorTextsTest, EachProblemIsSaidInEitherLanguage)
{
    // Eight names are more than a sentence lists. The expected text quotes the first six, A to F,
    // and puts an ellipsis in place of G and H.
    const std::vector<std::string> many = {"A", "B", "C", "D", "E", "F", "G", "H"};
    // Each case is compared with the whole sentence, so punctuation counts too. An expected name
    // of "*" is a wildcard and is not quoted, which leaves the sentence without its second half.
    // In the last case the value is a 3-byte direction override and 300 digits: the override
    // becomes the 3-byte U+FFFD, 197 digits follow to make 200 bytes, and the ellipsis comes on
    // top of those.
    const struct
    {
        // Goes into the trace together with the language, since a failed comparison would
        // otherwise not say which row it came from.
        const char* name;
        Record record;
        std::string czech;
        std::string slovak;
    } cases[] = {
        {"not expected, one named", Problem(Record::spElementNotExpected, "Bogus", "", "", {"IssueDate"}),
         "Prvek " + Q("Bogus") + " na tomto místě schéma nepřipouští; očekává prvek " + Q("IssueDate") + ".",
         "Prvok " + Q("Bogus") + " na tomto mieste schéma nepripúšťa; očakáva prvok " + Q("IssueDate") + "."},
        {"not expected, many named", Problem(Record::spElementNotExpected, "Bogus", "", "", many),
         "Prvek " + Q("Bogus") + " na tomto místě schéma nepřipouští; očekává jeden z prvků " + Q("A") + ", " + Q("B") +
             ", " + Q("C") + ", " + Q("D") + ", " + Q("E") + ", " + Q("F") + ", \xE2\x80\xA6.",
         "Prvok " + Q("Bogus") + " na tomto mieste schéma nepripúšťa; očakáva jeden z prvkov " + Q("A") + ", " +
             Q("B") + ", " + Q("C") + ", " + Q("D") + ", " + Q("E") + ", " + Q("F") + ", \xE2\x80\xA6."},
        {"not expected, only a wildcard", Problem(Record::spElementNotExpected, "Bogus", "", "", {"*"}),
         "Prvek " + Q("Bogus") + " na tomto místě schéma nepřipouští.",
         "Prvok " + Q("Bogus") + " na tomto mieste schéma nepripúšťa."},
        {"child missing", Problem(Record::spChildMissing, "LegalMonetaryTotal", "", "", {"PayableAmount"}),
         "V prvku " + Q("LegalMonetaryTotal") + " chybí povinný podřízený prvek; schéma očekává prvek " +
             Q("PayableAmount") + ".",
         "V prvku " + Q("LegalMonetaryTotal") + " chýba povinný podriadený prvok; schéma očakáva prvok " +
             Q("PayableAmount") + "."},
        {"child missing, none named", Problem(Record::spChildMissing, "Lines"),
         "V prvku " + Q("Lines") + " chybí povinný podřízený prvek.",
         "V prvku " + Q("Lines") + " chýba povinný podriadený prvok."},
        {"content", Problem(Record::spContentNotAllowed, "PaymentMeans"),
         "Prvek " + Q("PaymentMeans") + " obsahuje text nebo prvky, které v něm schéma nepřipouští.",
         "Prvok " + Q("PaymentMeans") + " obsahuje text alebo prvky, ktoré v ňom schéma nepripúšťa."},
        {"value", Problem(Record::spValueInvalid, "IssueDate", "", "zítra"),
         "Hodnota " + Q("zítra") + " prvku " + Q("IssueDate") +
             " neodpovídá jeho datovému typu (tvaru, délce nebo rozsahu, které schéma předepisuje).",
         "Hodnota " + Q("zítra") + " prvku " + Q("IssueDate") +
             " nezodpovedá jeho dátovému typu (tvaru, dĺžke alebo rozsahu, ktoré schéma predpisuje)."},
        {"attribute's value", Problem(Record::spValueInvalid, "Supplement", "preview", "možná"),
         "Hodnota " + Q("možná") + " atributu " + Q("preview") + " prvku " + Q("Supplement") +
             " neodpovídá jeho datovému typu (tvaru, délce nebo rozsahu, které schéma předepisuje).",
         "Hodnota " + Q("možná") + " atribútu " + Q("preview") + " prvku " + Q("Supplement") +
             " nezodpovedá jeho dátovému typu (tvaru, dĺžke alebo rozsahu, ktoré schéma predpisuje)."},
        {"value not listed", Problem(Record::spValueNotListed, "DocumentType", "", "9"),
         "Hodnota " + Q("9") + " prvku " + Q("DocumentType") + " není žádnou z hodnot, které schéma připouští.",
         "Hodnota " + Q("9") + " prvku " + Q("DocumentType") + " nie je žiadnou z hodnôt, ktoré schéma pripúšťa."},
        {"attribute", Problem(Record::spAttributeNotAllowed, "InvoicedQuantity", "foo"),
         "Atribut " + Q("foo") + " prvku " + Q("InvoicedQuantity") + " schéma nepřipouští.",
         "Atribút " + Q("foo") + " prvku " + Q("InvoicedQuantity") + " schéma nepripúšťa."},
        {"attribute missing", Problem(Record::spAttributeMissing, "DigestMethod", "Algorithm"),
         "Prvku " + Q("DigestMethod") + " chybí povinný atribut " + Q("Algorithm") + ".",
         "Prvku " + Q("DigestMethod") + " chýba povinný atribút " + Q("Algorithm") + "."},
        {"root", Problem(Record::spRootNotDeclared, "Invoice"),
         "Kořenový prvek " + Q("Invoice") + " schéma nezná (má jiný název nebo obor názvů).",
         "Koreňový prvok " + Q("Invoice") + " schéma nepozná (má iný názov alebo menný priestor)."},
        {"no schema", Problem(Record::spSchemaUnusable, ""),
         "Schéma ISDOC verze dokladu nelze použít, doklad proto nelze ověřit.",
         "Schému ISDOC verzie dokladu nemožno použiť, doklad preto nemožno overiť."},
        {"anything else on an element", Problem(Record::spNone, "Party"),
         "Prvek " + Q("Party") + " neodpovídá schématu ISDOC.", "Prvok " + Q("Party") + " nezodpovedá schéme ISDOC."},
        {"anything else, nothing named", Problem(Record::spElementNotExpected, ""), "Doklad neodpovídá schématu ISDOC.",
         "Doklad nezodpovedá schéme ISDOC."},
        // The document's own text never hides or reorders the sentence, and is cut after 200 bytes.
        {"a value with a direction override and of any length",
         Problem(Record::spValueInvalid, "ID", "", ("\xE2\x80\xAE" + std::string(300, '1')).c_str()),
         "Hodnota " + Q("\xEF\xBF\xBD" + std::string(197, '1') + "\xE2\x80\xA6") + " prvku " + Q("ID") +
             " neodpovídá jeho datovému typu (tvaru, délce nebo rozsahu, které schéma předepisuje).",
         "Hodnota " + Q("\xEF\xBF\xBD" + std::string(197, '1') + "\xE2\x80\xA6") + " prvku " + Q("ID") +
             " nezodpovedá jeho dátovému typu (tvaru, dĺžke alebo rozsahu, ktoré schéma predpisuje)."},
    };
    // The language is the outer loop, so the texts are loaded once for each language and not once
    // for each case.
    for (const CsISDOCResMgr::Localization language : {CsISDOCResMgr::Czech, CsISDOCResMgr::Slovak})
    {
        // An assertion and not an expectation: without loaded texts each comparison that follows
        // would fail for the same reason and bury the cause.
        ASSERT_TRUE(CsISDOCResMgr::InitManager(language));
        for (const auto& test : cases)
        {
            SCOPED_TRACE(std::string(test.name) + (language == CsISDOCResMgr::Czech ? ", Czech" : ", Slovak"));
            // The left side is a std::string, so the two are compared by content and not by
            // pointer.
            EXPECT_EQ(language == CsISDOCResMgr::Czech ? test.czech : test.slovak,
                      CsSchemaErrorTexts::Describe(test.record).GetString());
        }
    }
}

// What the first box of a refused document says: the schema of its version, how many errors, and the first one with
// its line.
TEST_F(CsSchemaErrorTextsTest, TheSummaryCountsTheErrorsAndGivesTheFirst)
{
    CsList<Record> errors;
    // No errors means no summary, not a sentence with a count of zero. This is asked before the
    // test has loaded a language.
    EXPECT_TRUE(CsSchemaErrorTexts::Summary(errors, CsISDOCVersion(6, 0, 1)).IsEmpty());
    // The order of the two records matters: the first is the one the summary quotes, while the
    // second shows only in the count.
    errors.Add(Problem(Record::spValueNotListed, "DocumentType", "", "9"));
    errors.Add(Problem(Record::spChildMissing, "Lines"));
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
    EXPECT_EQ("Doklad neodpovídá schématu ISDOC verze 6.0.1 (počet chyb: 2).\nPrvní chyba, řádek 12: Hodnota " +
                  Q("9") + " prvku " + Q("DocumentType") + " není žádnou z hodnot, které schéma připouští.",
              CsSchemaErrorTexts::Summary(errors, CsISDOCVersion(6, 0, 1)).GetString());
    // Loading the other language is enough to change the texts: the same records are described
    // again without being rebuilt, as they hold only the document's names and values.
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
    EXPECT_EQ("Doklad nezodpovedá schéme ISDOC verzie 6.0.1 (počet chýb: 2).\nPrvá chyba, riadok 12: Hodnota " +
                  Q("9") + " prvku " + Q("DocumentType") + " nie je žiadnou z hodnôt, ktoré schéma pripúšťa.",
              CsSchemaErrorTexts::Summary(errors, CsISDOCVersion(6, 0, 1)).GetString());
    // The check keeps its first errors and counts the rest, up to its bound: how many more there were, grouped.
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
    // With nothing left out there is no closing line at all, so a summary of a short list ends
    // with its first error.
    EXPECT_TRUE(CsSchemaErrorTexts::Further(0, false).IsEmpty());
    // Thousands are grouped with a no-break space, U+00A0, which keeps a number from being split
    // at the end of a line. An ordinary space here would not match.
    EXPECT_STREQ("… a další chyby, zde neuvedené (počet: 1\u00a0250).", CsSchemaErrorTexts::Further(1250, false).GetString());
    // The total adds the errors left out to those in the list: 2 + 9800 = 9802. The flag turns the
    // closing count into "at least" and adds the remark about the bound. The 10 000 in that remark
    // is not the sum of the arguments.
    EXPECT_EQ("Doklad neodpovídá schématu ISDOC verze 6.0.1 (počet chyb: 9\u00a0802).\nPrvní chyba, řádek 12: Hodnota " +
                  Q("9") + " prvku " + Q("DocumentType") + " není žádnou z hodnot, které schéma připouští.\n… a další " +
                  "chyby, zde neuvedené (počet: nejméně 9\u00a0800; kontrola schématu se po 10\u00a0000 chybách zastavila).",
              CsSchemaErrorTexts::Summary(errors, CsISDOCVersion(6, 0, 1), 9800, true).GetString());
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Slovak));
    // Called on its own, Further returns the line without the newline that Summary puts before it.
    EXPECT_STREQ("… a ďalšie chyby, tu neuvedené (počet: najmenej 9\u00a0800; kontrola schémy sa po 10\u00a0000 chybách "
                 "zastavila).",
                 CsSchemaErrorTexts::Further(9800, true).GetString());
    // An error without a line (no schema for the version) is given without one.
    CsList<Record> unusable;
    unusable.Add(Problem(Record::spSchemaUnusable, ""));
    unusable.GetAt(0).m_iLineNumber = -1;
    EXPECT_STREQ(
        "Doklad nezodpovedá schéme ISDOC verzie 6.0.1 (počet chýb: 1).\nPrvá chyba: Schému ISDOC verzie dokladu "
        "nemožno použiť, doklad preto nemožno overiť.",
        CsSchemaErrorTexts::Summary(unusable, CsISDOCVersion(6, 0, 1)).GetString());
}

// Through the reader: a real invoice with errors of several kinds gets records and a reason in the program's words
// alone; the validator's English is nowhere.
TEST_F(CsSchemaErrorTextsTest, TheReadersRecordsAndReasonAreInTheProgramsWords)
{
    AppTest::ScratchFolder scratch;
    // The reader's settings are looked up in the scratch folder, so those of the person running
    // the test play no part. It is declared after the folder and therefore destroyed before it.
    const AppTest::ScopedEnv config("XDG_CONFIG_HOME", scratch.Path().c_str());
    std::string text = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    // Replaces the first occurrence only. The assertion inside returns from the lambda and not
    // from the test, so a text that is not found is reported and the document stays as it was.
    const auto replace = [&text](const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    };
    // Two values not of their type: the validator goes on past them (past an element out of place it would not).
    replace("<IssueDate>2021-04-01<", "<IssueDate>zítra<");
    // The second error comes later in the document than the date, so the date remains the first
    // error, the one the reason has to quote.
    replace("<LineExtensionAmount>0<", "<LineExtensionAmount>nula<");
    // A reader that showed a box would be answered here; it must show none.
    struct NoBoxes : ICsMsgBoxAnswerer
    {
        // The text of the box goes into the failure message, and an answer is still returned, so
        // the test can run on to its end.
        int Answer(CsMsgBoxRequest& request) override
        {
            ADD_FAILURE() << request.strText.GetString();
            return IDOK;
        }
    } boxes;
    CQvnMsgBox::SetAnswerer(&boxes);
    const std::string path = scratch.Write("invalid.isdoc", text);
    // The reason is compared in Czech, so the language is loaded before the reader opens the
    // document and words it.
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
    CsLectorix reader(std::make_shared<CsReaderSettings>());
    const CsReaderResult result = reader.Open(CString(path));
    ASSERT_FALSE(result.IsOk());
    const std::string reason = result.GetReason().GetString();
    // The whole reason is compared: the count of 2 matches the two replaced values, and nothing
    // may follow the first error, since none was left out.
    EXPECT_EQ("Doklad neodpovídá schématu ISDOC verze 6.0.2 (počet chyb: 2).\nPrvní chyba, řádek 9: Hodnota " +
                  Q("zítra") + " prvku " + Q("IssueDate") +
                  " neodpovídá jeho datovému typu (tvaru, délce nebo rozsahu, které schéma předepisuje).",
              reason);
    const CsStatusRecords records = result.GetRecords();
    // An assertion, because the loop below proves something only if there are records to look
    // through.
    ASSERT_EQ(6, records.GetCount());
    for (int i = 0; i < records.GetCount(); ++i)
    {
        const std::string line = records.GetAt(i).GetText().GetString();
        // Pieces of the validator's English sentences. One of them in a record would mean that its
        // message had been passed on instead of being put into the program's words.
        for (const char* english : {"Element '", "not expected", "not an element", "Expected is"})
        {
            EXPECT_EQ(std::string::npos, line.find(english)) << line;
        }
    }
    // The answerer is a local object of this test, so it is withdrawn while it still exists.
    CQvnMsgBox::SetAnswerer(nullptr);
}

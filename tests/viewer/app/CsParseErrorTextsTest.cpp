// SPDX-License-Identifier: MIT
#include "viewer/app/CsParseErrorTexts.h"

#include "isdoc/io/CsISDOCResMgr.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A name of the document as a sentence quotes it: in quotes, isolated from the sentence around it.
std::string Q(const std::string& text)
{
    // The escapes are the UTF-8 bytes of U+201E, U+2068, U+2069 and U+201C: the isolating pair
    // sits inside the quotation marks, directly around the name. A change to how names are quoted
    // in the sentences has to be repeated here, because the expected texts are compared whole.
    return "\xE2\x80\x9E\xE2\x81\xA8" + text + "\xE2\x81\xA9\xE2\x80\x9C";
}

// Why the XML layer refused the text.
CsXmlSchemaValidationException Refusal(const std::string& text)
{
    CsXmlDocPtr doc;
    // The length is passed explicitly, so the bytes go in as they are, including those that are
    // not valid UTF-8. A result of 0 means the text was refused, which every input here must be.
    EXPECT_EQ(0, doc->Load(CString(text.data(), static_cast<int>(text.size())), 1));
    const CsList<CsXmlSchemaValidationException> errors = doc->GetLastValidationExceptions();
    EXPECT_EQ(1, errors.GetCount());
    // The expectations above do not stop the function, so an empty list can get this far. A
    // default record is then returned instead of indexing the list, and the test goes on to its
    // next case.
    return errors.GetCount() > 0 ? errors[0] : CsXmlSchemaValidationException();
}

// Points the text manager at the folder of sentences before a test body runs and puts the shared
// state back afterwards. The language is left to the test, which must call InitManager itself
// before it asks for a sentence.
class CsParseErrorTextsTest : public ::testing::Test
{
protected:
    CsParseErrorTextsTest() { CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR); }
    ~CsParseErrorTextsTest() override
    {
        // The test ends with Slovak chosen, so Czech is selected again before the manager is
        // uninitialised. The folder is cleared last, after both calls on the manager.
        CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech);
        CsISDOCResMgr::UninitializeManager();
        CsISDOCResMgr::SetResourceFolder(CString());
    }
};
} // namespace

// What the parser found in a file that is not well-formed, said in either language from the layer's record: where,
// then what was expected or found, with the element, attribute or entity of the document quoted; what has no sentence
// of its own keeps the general one with its position. None of the parser's English, nor a byte of the file outside a
// quoted name, ever shows.
TEST_F(CsParseErrorTextsTest, EachFindingIsSaidInEitherLanguage)
{
    // Both openings stop just before the line number, so a case adds its line, its column and then
    // the sentence of the finding, if it has one.
    const std::string czechAt = "Soubor není správně utvořený dokument XML: chyba na řádku ";
    const std::string slovakAt = "Súbor nie je správne vytvorený dokument XML: chyba na riadku ";
    // Columns count from 1 and tell where the parser stood when it gave up, often just past the
    // text it had read. In the file cut short, "<Note>Zbo" has 9 characters, so the column is 10.
    // For the attribute without quotes, "<Note lang=" has 11, so column 12 is the first character
    // of the value. In the windows-1250 case, column 8 is the byte F8, right after "<Note>P". For
    // the long attribute value, 9 characters come before it, so it starts at column 10, and column
    // 10000011 lies 10,000,001 characters further on.
    const struct
    {
        // Serves only to label a failure; it is not compared with anything.
        const char* name;
        // A string object rather than a literal, because two cases build their input at run time:
        // 11 * 1024 * 1024 is 11,534,336 characters, which takes them past the parser's limit.
        std::string text;
        // Names are expected as the reader should see them, not always as the file has them: the
        // invisible U+200D inside "Line" has to come out as the visible replacement character
        // U+FFFD. Otherwise the start and end tags would look the same in a sentence that calls
        // them different.
        std::string czech;
        std::string slovak;
    } cases[] = {
        {"a file cut short", "<Invoice>\n<Line>\n<Note>Zbo",
         czechAt + "3, ve sloupci 10. Soubor končí uprostřed prvku " + Q("Note") +
             ", začatého na řádku 3: je zkrácený nebo neúplný.",
         slovakAt + "3, v stĺpci 10. Súbor končí uprostred prvku " + Q("Note") +
             ", začatého na riadku 3: je skrátený alebo neúplný."},
        {"an end tag of another element", "<Invoice>\n<Line>\n</Lines>\n</Invoice>",
         czechAt + "3, ve sloupci 9. Prvek " + Q("Line") + ", začatý na řádku 2, je ukončen koncovou značkou " +
             "jiného prvku, " + Q("Lines") + ".",
         slovakAt + "3, v stĺpci 9. Prvok " + Q("Line") + ", začatý na riadku 2, je ukončený koncovou značkou " +
             "iného prvku, " + Q("Lines") + "."},
        // libxml2 says this with its internal-error code only.
        {"a start tag of more than 10 MB", "<Invoice>\n<" + std::string(11 * 1024 * 1024, 'a') + "/></Invoice>",
         czechAt + "2, ve sloupci 10003753. Počáteční značka prvku je delší než 10 MB, víc, než parser přečte: jméno " +
             "prvku, některý atribut nebo mezery v ní jsou nepřiměřeně dlouhé.",
         slovakAt + "2, v stĺpci 10003753. Počiatočná značka prvku je dlhšia ako 10 MB, viac, ako parser prečíta: názov " +
             "prvku, niektorý atribút alebo medzery v nej sú neprimerane dlhé."},
        // libxml2 says this with the code of a value without its closing quote.
        {"an attribute value of more than 10 MB",
         "<Invoice>\n<Note a=\"" + std::string(11 * 1024 * 1024, 'a') + "\"/></Invoice>",
         czechAt + "2, ve sloupci 10000011. Hodnota atributu je delší než 10 MB, víc, než parser přečte: je " +
             "nepřiměřeně dlouhá.",
         slovakAt + "2, v stĺpci 10000011. Hodnota atribútu je dlhšia ako 10 MB, viac, ako parser prečíta: je " +
             "neprimerane dlhá."},
        {"a start tag cut short", "<Invoice>\n<LineExtensio",
         czechAt + "2, ve sloupci 14. Počáteční značka prvku " + Q("LineExtensio") +
             " na řádku 2 není ukončena znakem „>“.",
         slovakAt + "2, v stĺpci 14. Počiatočná značka prvku " + Q("LineExtensio") +
             " na riadku 2 nie je ukončená znakom „>“."},
        {"an attribute value without quotes", "<Invoice>\n<Note lang=cs>x</Note>\n</Invoice>",
         czechAt + "2, ve sloupci 12. Hodnota atributu nezačíná nebo nekončí uvozovkami. Jde o počáteční značku " +
             "prvku " + Q("Note") + " na řádku 2.",
         slovakAt + "2, v stĺpci 12. Hodnota atribútu nezačína alebo nekončí úvodzovkami. Ide o počiatočnú značku " +
             "prvku " + Q("Note") + " na riadku 2."},
        {"an attribute without a value", "<Invoice>\n<Note hidden/></Invoice>",
         czechAt + "2, ve sloupci 13. Atribut " + Q("hidden") +
             " nemá hodnotu: za jeho názvem chybí „=“ a hodnota v uvozovkách.",
         slovakAt + "2, v stĺpci 13. Atribút " + Q("hidden") +
             " nemá hodnotu: za jeho názvom chýba „=“ a hodnota v úvodzovkách."},
        {"an attribute under two prefixes of one namespace",
         "<Invoice xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:cislo=\"1\" q:cislo=\"2\"/>",
         czechAt + "1, ve sloupci 65. Atribut " + Q("cislo") +
             " je v jedné počáteční značce uveden dvakrát, pokaždé s jinou předponou téhož oboru názvů.",
         slovakAt + "1, v stĺpci 65. Atribút " + Q("cislo") +
             " je v jednej počiatočnej značke uvedený dvakrát, zakaždým s inou predponou toho istého menného " +
             "priestoru."},
        {"an ampersand not escaped", "<Invoice><Name>Novák & syn</Name></Invoice>",
         czechAt + "1, ve sloupci 23. Znak „&“ nezačíná platný odkaz na znak ani entitu; v textu musí být zapsán " +
             "jako „&amp;“.",
         slovakAt + "1, v stĺpci 23. Znak „&“ nezačína platný odkaz na znak ani entitu; v texte musí byť zapísaný " +
             "ako „&amp;“."},
        {"an entity of HTML", "<Invoice><Name>a&nbsp;b</Name></Invoice>",
         czechAt + "1, ve sloupci 23. Doklad odkazuje na entitu " + Q("nbsp") +
             ", kterou XML nezná (zná jen „&lt;“, „&gt;“, „&amp;“, „&quot;“ a „&apos;“).",
         slovakAt + "1, v stĺpci 23. Doklad odkazuje na entitu " + Q("nbsp") +
             ", ktorú XML nepozná (pozná len „&lt;“, „&gt;“, „&amp;“, „&quot;“ a „&apos;“)."},
        {"windows-1250 declared as UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>\n<Note>P\xF8\xEDli\x9A</Note></Invoice>",
         czechAt + "3, ve sloupci 8. Doklad obsahuje bajty, které nejsou platnými znaky kódování UTF-8: je nejspíš " +
             "uložen v jiném kódování (například windows-1250), než jaké uvádí jeho deklarace XML nebo jaké platí " +
             "bez ní.",
         slovakAt + "3, v stĺpci 8. Doklad obsahuje bajty, ktoré nie sú platnými znakmi kódovania UTF-8: je " +
             "pravdepodobne uložený v inom kódovaní (napríklad windows-1250), než aké uvádza jeho deklarácia XML " +
             "alebo aké platí bez nej."},
        // The document's names never hide or reorder the sentence.
        {"a name with a character that draws nothing", "<Invoice>\n<Li\xE2\x80\x8Dne>\n</Line>",
         czechAt + "3, ve sloupci 8. Prvek " + Q("Li\xEF\xBF\xBDne") +
             ", začatý na řádku 2, je ukončen koncovou značkou jiného prvku, " + Q("Line") + ".",
         slovakAt + "3, v stĺpci 8. Prvok " + Q("Li\xEF\xBF\xBDne") +
             ", začatý na riadku 2, je ukončený koncovou značkou iného prvku, " + Q("Line") + "."},
        {"a finding without a sentence of its own", "<Invoice>]]></Invoice>", czechAt + "1, ve sloupci 10.",
         slovakAt + "1, v stĺpci 10."},
    };
    for (const CsISDOCResMgr::Localization language : {CsISDOCResMgr::Czech, CsISDOCResMgr::Slovak})
    {
        // An assertion, not an expectation: without the texts of this language, every comparison
        // below would fail for the same reason.
        ASSERT_TRUE(CsISDOCResMgr::InitManager(language));
        for (const auto& test : cases)
        {
            // The label also covers failures raised inside Refusal, which could not otherwise be
            // told apart by case.
            SCOPED_TRACE(std::string(test.name) + (language == CsISDOCResMgr::Czech ? ", Czech" : ", Slovak"));
            // The text is parsed afresh for each language. The sentence is copied into a string of
            // its own, so it outlives the temporaries of this line.
            const std::string said = CsParseErrorTexts::Describe(Refusal(test.text)).GetString();
            EXPECT_EQ(language == CsISDOCResMgr::Czech ? test.czech : test.slovak, said);
            // This check does not depend on the expected texts, so it also catches English that
            // has slipped into them. The search is case-sensitive: "Entity" does not match the
            // Czech and Slovak "entitu". Element names such as "Line" and "Note" are not listed,
            // because they may rightly appear inside quotes.
            for (const char* english : {"expected", "Premature", "Opening", "Couldn't", "Entity", "Bytes", "0x",
                                        "not proper", "libxml2", "well-formed"})
            {
                EXPECT_EQ(std::string::npos, said.find(english)) << said;
            }
        }
    }
}

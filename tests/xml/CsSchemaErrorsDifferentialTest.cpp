// SPDX-License-Identifier: MIT
// The schema check's verdict, messages and lines held against libxml2's own tree validation (xmlSchemaValidateDoc) of
// the same parsed tree: over the real samples, the cases libxml2's streaming validator once read otherwise, and a
// seeded set of mutations of the samples (values, attributes with "&", "<" and character references, ids and refs,
// CDATA, comments and processing instructions inside values, xsi:type and xsi:nil, missing and repeated elements).
// Any difference fails.
#include "IsdocSamples.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace IsdocSamples;

namespace
{
using Record = CsXmlSchemaValidationException;

// A schema as the library is given one: its text, or the path of a file whose imports lie beside it.
struct Schema
{
    std::string text;
    std::string path;
    std::string Key() const { return path.empty() ? text : path; }
};

struct Finding
{
    int line;
    std::string message;
    bool operator==(const Finding& other) const { return line == other.line && message == other.message; }
};

// What one validation said: its verdict, how many errors it found, and the first of them in its order.
struct Verdict
{
    bool valid = false;
    int count = 0;
    bool stopped = false;
    std::vector<Finding> findings;
};

std::ostream& operator<<(std::ostream& out, const Finding& finding)
{
    return out << "line " << finding.line << ": " << finding.message;
}

struct SchemaDeleter
{
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};

void Collect(void* findings, xmlError* error)
{
    static_cast<std::vector<Finding>*>(findings)->push_back(
        Finding{error->line, error->message != nullptr ? error->message : ""});
}

void Ignore(void* /*data*/, xmlError* /*error*/) {}

// libxml2's tree validation, every error kept; each schema is parsed once. It holds the XML layer up meanwhile: the
// layer's last user ends libxml2, and with it the built-in types its schemas refer to.
class Oracle
{
public:
    Oracle() : m_bLayer(CsLibXml2Layer::InitializeLibrary() != 0) {}
    ~Oracle()
    {
        m_Schemas.clear();
        if (m_bLayer)
        {
            CsLibXml2Layer::UninitializeLibrary();
        }
    }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    Verdict Validate(xmlDoc* doc, const Schema& schema)
    {
        Verdict verdict;
        xmlSchema* parsed = Parsed(schema);
        if (parsed == nullptr)
        {
            ADD_FAILURE() << "the oracle cannot parse the schema";
            return verdict;
        }
        xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(parsed);
        xmlSchemaSetValidStructuredErrors(context, Collect, &verdict.findings);
        const int result = xmlSchemaValidateDoc(context, doc);
        xmlSchemaFreeValidCtxt(context);
        verdict.valid = result == 0;
        verdict.count = static_cast<int>(verdict.findings.size());
        return verdict;
    }

private:
    xmlSchema* Parsed(const Schema& schema)
    {
        auto& slot = m_Schemas[schema.Key()];
        if (!slot)
        {
            CsLibXml2Layer::LocalFileScope localFiles;
            xmlSchemaParserCtxt* parser =
                schema.path.empty()
                    ? xmlSchemaNewMemParserCtxt(schema.text.data(), static_cast<int>(schema.text.size()))
                    : xmlSchemaNewParserCtxt(schema.path.c_str());
            xmlSchemaSetParserStructuredErrors(parser, Ignore, nullptr);
            slot.reset(xmlSchemaParse(parser));
            xmlSchemaFreeParserCtxt(parser);
        }
        return slot.get();
    }

    bool m_bLayer;
    std::map<std::string, std::unique_ptr<xmlSchema, SchemaDeleter>> m_Schemas;
};

// Loads the text, has the library validate it, then libxml2 validate the same tree; false when the text does not load.
bool BothVerdicts(const std::string& xml, const Schema& schema, Oracle& oracle, Verdict& ours, Verdict& theirs)
{
    CsXmlDocPtr doc;
    if (!doc->Load(CString(xml.data(), static_cast<int>(xml.size())), 1))
    {
        return false;
    }
    if (schema.path.empty())
    {
        doc->AddXsdSchema(CString(schema.text.c_str()));
    }
    else
    {
        doc->AddXsdFilePath(CString(schema.path.c_str()));
    }
    ours.valid = doc->Validate() == 1;
    const CsList<Record> records = doc->GetLastValidationExceptions();
    for (int i = 0; i < records.GetCount(); ++i)
    {
        ours.findings.push_back(Finding{records[i].m_iLineNumber, records[i].m_strMessage.GetString()});
    }
    ours.count = records.GetCount() + doc->GetLastValidationFurtherCount();
    ours.stopped = doc->WasLastValidationStopped();
    // libxml2's tree validation notes the xs:ID values it meets in the tree's ID table: it runs second, on the tree as
    // ours found it.
    theirs = oracle.Validate(doc->GetUnderlyingDoc(), schema);
    return true;
}

// Ours against libxml2's: the same verdict, count and first errors (ours keeps the first MAX_KEPT of them and stops
// counting at MAX_COUNTED).
void ExpectSame(const Verdict& ours, const Verdict& theirs)
{
    EXPECT_EQ(theirs.valid, ours.valid);
    if (theirs.count >= Record::MAX_COUNTED_PER_VALIDATION)
    {
        EXPECT_TRUE(ours.stopped);
        EXPECT_EQ(Record::MAX_COUNTED_PER_VALIDATION, ours.count);
    }
    else
    {
        EXPECT_FALSE(ours.stopped);
        EXPECT_EQ(theirs.count, ours.count);
    }
    const std::size_t kept = std::min<std::size_t>(theirs.findings.size(), Record::MAX_KEPT_PER_VALIDATION);
    ASSERT_EQ(kept, ours.findings.size());
    for (std::size_t i = 0; i < kept; ++i)
    {
        EXPECT_EQ(theirs.findings[i], ours.findings[i]) << "error " << i + 1;
    }
}

Schema InvoiceSchema(const Sample& sample)
{
    return Schema{ReadFile(SharedPath(std::string("schemas/") + sample.version + "/" + sample.schema)), ""};
}

// The version's schema that checks an embedded signature too, beside its xmldsig import.
Schema SignatureSchema(const Sample& sample)
{
    const std::string version = sample.version;
    const std::string name = version == "5.1" ? "isdoc-invoice-5.1-dsig.xsd" : "isdoc-invoice-dsig-" + version + ".xsd";
    return Schema{"", SharedPath("schemas/" + version + "/" + name)};
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
}

const Sample& SampleNamed(const char* file)
{
    for (const Sample& sample : kSamples)
    {
        if (std::string(sample.file) == file)
        {
            return sample;
        }
    }
    throw std::logic_error(file);
}

// The places of a document a mutation may change, found by a scan of its text: start tags (where an attribute may be
// added), attribute values, and leaf elements (a start tag, text without markup, its end tag).
struct Places
{
    struct Range
    {
        std::size_t begin;
        std::size_t end;
        std::string name;
    };
    std::vector<std::size_t> tagEnds;
    std::vector<Range> values;
    std::vector<Range> attributes;
    std::vector<Range> leaves;
};

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '_' || c == '-' || c == '.';
}

Places Scan(const std::string& text)
{
    Places places;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
    {
        if (at + 1 >= text.size() || !std::isalpha(static_cast<unsigned char>(text[at + 1])))
        {
            continue;
        }
        std::size_t nameEnd = at + 1;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
        {
            ++nameEnd;
        }
        const std::string name = text.substr(at + 1, nameEnd - at - 1);
        std::size_t p = nameEnd;
        // Attributes: name="value" or name='value'.
        while (p < text.size() && text[p] != '>' && !(text[p] == '/' && text[p + 1] == '>'))
        {
            if (text[p] == '"' || text[p] == '\'')
            {
                const std::size_t close = text.find(text[p], p + 1);
                std::size_t nameStart = p - 1;
                while (nameStart > at && text[nameStart] != ' ' && text[nameStart] != '\n' && text[nameStart] != '\t')
                {
                    --nameStart;
                }
                places.attributes.push_back({p + 1, close, text.substr(nameStart + 1, p - nameStart - 2)});
                p = close + 1;
                continue;
            }
            ++p;
        }
        if (p >= text.size())
        {
            break;
        }
        places.tagEnds.push_back(nameEnd);
        if (text[p] == '/')
        {
            continue;
        }
        const std::size_t contentStart = p + 1;
        const std::size_t next = text.find('<', contentStart);
        const std::string endTag = "</" + name + ">";
        if (next != std::string::npos && text.compare(next, endTag.size(), endTag) == 0)
        {
            places.values.push_back({contentStart, next, name});
            places.leaves.push_back({at, next + endTag.size(), name});
        }
    }
    return places;
}

constexpr const char* kXsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// One seeded mutation of an invoice's text; what it did is added to the trace.
class Mutator
{
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    void Mutate(std::string& text, std::string& trace)
    {
        const Places places = Scan(text);
        if (places.values.empty() || places.attributes.empty() || places.tagEnds.empty())
        {
            return;
        }
        switch (Pick(9))
        {
        case 0:
            SetValue(text, places,
                     Pool({"", " ", "x", "-1", "1e3", "2024-13-45", "12.345678", "true", "&amp;", "&lt;", "&#38;",
                           "a&amp;#38;b", "&#x26;#38;", " 1 ", "&#xA0;", "CZK", "Obj1"}),
                     trace);
            break;
        case 1:
        {
            const Places::Range& value = Any(places.values);
            const std::string old = text.substr(value.begin, value.end - value.begin);
            const std::string half = old.substr(0, old.size() / 2);
            const std::string rest = old.substr(old.size() / 2);
            const std::string forms[] = {"<![CDATA[" + old + "]]>",
                                         half + "<![CDATA[" + rest + "]]>",
                                         old + "<!-- x -->",
                                         half + "<!-- x -->" + rest,
                                         "<?pi x?>" + old,
                                         half + "<?pi?>" + rest,
                                         "<!---->",
                                         "<![CDATA[]]>",
                                         "<![CDATA[" + half + "]]><![CDATA[" + rest + "]]>"};
            const std::string form = forms[Pick(std::size(forms))];
            trace += "value of " + value.name + " written " + form + "; ";
            text.replace(value.begin, value.end - value.begin, form);
            break;
        }
        case 2:
        {
            const Places::Range& attribute = Any(places.attributes);
            const std::string old = text.substr(attribute.begin, attribute.end - attribute.begin);
            const std::string value = Pool({"", " ", "&amp;", "&#38;", old + "&amp;#38;", old + "&amp;", "&lt;x&gt;",
                                            "&#x26;", "&#60;", " " + old + " ", old + "&#38;#38;", "a&amp;b",
                                            "http://www.w3.org/2001/04/xmlenc#sha256&amp;#38;", "6.0.2", "Obj9"});
            trace += "attribute " + attribute.name + " set to '" + value + "'; ";
            text.replace(attribute.begin, attribute.end - attribute.begin, value);
            break;
        }
        case 3:
        {
            const std::size_t at = Any(places.tagEnds);
            const std::string added =
                Pool({" id=\"Obj1\"", " ref=\"Obj1\"", " ref=\"Obj9\"", " id=\"Obj1&amp;\"", " ref=\"Obj1&amp;#38;\"",
                      " foo=\"1\"", " xml:lang=\"cs\"", std::string(kXsi) + " xsi:nil=\"true\"",
                      std::string(kXsi) + " xsi:nil=\"false\"",
                      std::string(kXsi) + " xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"xs:string\"",
                      std::string(kXsi) + " xsi:type=\"xml:lang\"", std::string(kXsi) + " xsi:type=\"bogus\"",
                      std::string(kXsi) + " xsi:type=\"xs:decimal\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""});
            trace += "attributes" + added + " added; ";
            text.insert(at, added);
            break;
        }
        case 4:
        {
            // Ids and refs: another one's value, one not listed, or a spelling of "&".
            std::vector<const Places::Range*> references;
            for (const Places::Range& attribute : places.attributes)
            {
                if (attribute.name == "id" || attribute.name == "ref" || attribute.name == "Id")
                {
                    references.push_back(&attribute);
                }
            }
            if (references.empty())
            {
                SetValue(text, places, Pool({"Obj1", "&#38;"}), trace);
                break;
            }
            const Places::Range& chosen = *references[Pick(references.size())];
            const Places::Range& other = *references[Pick(references.size())];
            const std::string otherValue = text.substr(other.begin, other.end - other.begin);
            const std::string value = Pool({otherValue, otherValue + "&amp;", otherValue + "&amp;#38;",
                                            otherValue + "&#38;#38;", "Obj9", " " + otherValue, ""});
            trace += chosen.name + " set to '" + value + "'; ";
            text.replace(chosen.begin, chosen.end - chosen.begin, value);
            break;
        }
        case 5:
        {
            const Places::Range& leaf = Any(places.leaves);
            trace += leaf.name + " removed; ";
            text.erase(leaf.begin, leaf.end - leaf.begin);
            break;
        }
        case 6:
        {
            const Places::Range& leaf = Any(places.leaves);
            trace += leaf.name + " repeated; ";
            text.insert(leaf.end, text.substr(leaf.begin, leaf.end - leaf.begin));
            break;
        }
        case 7:
        {
            // A nil element, with its value or emptied.
            const Places::Range& leaf = Any(places.leaves);
            const std::size_t nameEnd = leaf.begin + 1 + leaf.name.size();
            if (Pick(2) == 0)
            {
                const std::size_t contentStart = text.find('>', nameEnd) + 1;
                const std::size_t contentEnd = text.find('<', contentStart);
                text.erase(contentStart, contentEnd - contentStart);
            }
            text.insert(nameEnd, std::string(kXsi) + " xsi:nil=\"true\"");
            trace += leaf.name + " made nil; ";
            break;
        }
        default:
        {
            // A leaf's value with a reference the text keeps as written, or text between its elements.
            SetValue(text, places, Pool({"&amp;#38;", "1&#x31;", "&#49;", "&lt;1&gt;", "]]&gt;"}), trace);
            break;
        }
        }
    }

private:
    std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }
    template <class T> const T& Any(const std::vector<T>& items) { return items[Pick(items.size())]; }
    std::string Pool(std::initializer_list<std::string> values) { return *(values.begin() + Pick(values.size())); }

    void SetValue(std::string& text, const Places& places, const std::string& value, std::string& trace)
    {
        const Places::Range& chosen = Any(places.values);
        trace += "value of " + chosen.name + " set to '" + value + "'; ";
        text.replace(chosen.begin, chosen.end - chosen.begin, value);
    }

    std::mt19937 m_random;
};
} // namespace

TEST(CsSchemaErrorsTest, EverySampleIsJudgedAsLibxml2JudgesIt)
{
    Oracle oracle;
    for (const Sample& sample : kSamples)
    {
        for (const Schema& schema : {InvoiceSchema(sample), SignatureSchema(sample)})
        {
            SCOPED_TRACE(std::string(sample.file) + " against " + (schema.path.empty() ? sample.schema : schema.path));
            Verdict ours, theirs;
            ASSERT_TRUE(BothVerdicts(SampleText(sample), schema, oracle, ours, theirs));
            ExpectSame(ours, theirs);
        }
    }
}

// What libxml2's streaming validator once read otherwise than its tree validation: "&#38;" in an attribute value is
// that text, not "&"; a keyref's error names the line of the element that holds it; "xml" is a prefix every tree
// knows; an xs:ID value stands once in a document.
TEST(CsSchemaErrorsTest, TheCasesTheStreamingValidatorReadOtherwise)
{
    const Sample& signedSample = SampleNamed("dsig-demo_priklad-podepsany.isdoc");
    const Sample& sample = SampleNamed("dsig-demo_priklad.isdoc");
    const std::string folder = SharedPath("schemas/6.0.1/");
    const char* const kIdSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="r">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="e" maxOccurs="unbounded">
          <xs:complexType>
            <xs:attribute name="id" type="xs:ID"/>
            <xs:attribute name="to" type="xs:IDREF"/>
            <xs:attribute name="q" type="xs:QName"/>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>)";
    struct Case
    {
        const char* name;
        std::string xml;
        Schema schema;
        bool valid;
    };
    std::vector<Case> cases;
    {
        std::string xml = SampleText(signedSample);
        Replace(xml, "xmlenc#sha256\"", "xmlenc#sha256&amp;#38;\"");
        cases.push_back({"a digest method URI ending in the text &#38;", xml, SignatureSchema(signedSample), false});
    }
    {
        // xmldsig's Id is an xs:ID of the schema the signature schema imports.
        std::string xml = SampleText(signedSample);
        Replace(xml, "<SignedInfo>", "<SignedInfo Id=\"Signature-1\">");
        cases.push_back({"an xs:ID of an imported schema twice", xml, SignatureSchema(signedSample), false});
        // The same schema as a text, its imports served from memory.
        cases.push_back({"an xs:ID of a schema imported from memory twice", xml,
                         Schema{ReadFile(folder + "isdoc-invoice-dsig-6.0.1.xsd"), ""}, false});
    }
    {
        std::string xml = SampleText(sample);
        Replace(xml, "<OrderReference id=\"Obj1\">", "<OrderReference id=\"Obj1&amp;#38;\">");
        Replace(xml, "<OrderReference id=\"Obj2\">", "<OrderReference id=\"Obj1&amp;\">");
        Replace(xml, "<OrderReference ref=\"Obj1\">", "<OrderReference ref=\"Obj1&amp;#38;\">");
        Replace(xml, "<OrderReference ref=\"Obj2\">", "<OrderReference ref=\"Obj1&amp;\">");
        cases.push_back({"ids that differ by the text #38;", xml, InvoiceSchema(sample), true});
        Replace(xml, "<OrderReference id=\"Obj1&amp;#38;\">", "<OrderReference id=\"Obj1&#38;\">");
        cases.push_back({"ids the same once references are read", xml, InvoiceSchema(sample), false});
    }
    {
        std::string xml = SampleText(sample);
        Replace(xml, "<OrderReference ref=\"Obj1\">", "<OrderReference ref=\"Obj1&amp;\">");
        cases.push_back({"a keyref to a value no id has", xml, InvoiceSchema(sample), false});
        Replace(xml, "<OrderReference ref=\"Obj2\">", "<OrderReference ref=\"Obj9\">");
        cases.push_back({"two keyrefs to values no id has", xml, InvoiceSchema(sample), false});
    }
    const Schema idSchema{kIdSchema, ""};
    cases.push_back({"one xs:ID twice", "<r><e id='a'/><e id='b'/><e id=' a '/></r>", idSchema, false});
    cases.push_back({"xs:IDs once each", "<r><e id='a' to='b'/><e id='b'/></r>", idSchema, true});
    cases.push_back({"an xs:ID beside an xml:id of its value", "<r><e id='a'/><e xml:id='a'/></r>", idSchema, false});
    cases.push_back({"a QName of the prefix xml", "<r><e q='xml:lang'/></r>", idSchema, true});
    cases.push_back({"a QName of an undeclared prefix", "<r><e q='p:lang'/></r>", idSchema, false});
    cases.push_back({"a QName of a declared prefix", "<r xmlns:p='urn:p'><e q='p:lang'/></r>", idSchema, true});
    cases.push_back({"an xsi:type of the prefix xml",
                     "<r><e xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:type='xml:lang'/></r>", idSchema,
                     false});

    for (const char* name : {"xmldsig-core-schema.xsd", "isdoc-invoice-6.0.1.xsd"})
    {
        CsLibXml2Layer::RegisterMemoryEntity(name, CString(ReadFile(folder + name)));
    }
    Oracle oracle;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Verdict ours, theirs;
        ASSERT_TRUE(BothVerdicts(c.xml, c.schema, oracle, ours, theirs));
        EXPECT_EQ(c.valid, theirs.valid) << "the case no longer shows what it names";
        ExpectSame(ours, theirs);
    }
    for (const char* name : {"xmldsig-core-schema.xsd", "isdoc-invoice-6.0.1.xsd"})
    {
        CsLibXml2Layer::UnregisterMemoryEntity(name);
    }
}

// The keyref's record names the line of the reference, here 276, not the root's.
TEST(CsSchemaErrorsTest, AKeyrefErrorNamesTheLineOfItsElement)
{
    const Sample& sample = SampleNamed("dsig-demo_priklad.isdoc");
    std::string xml = SampleText(sample);
    Replace(xml, "<OrderReference ref=\"Obj1\">", "<OrderReference ref=\"Obj9\">");
    Oracle oracle;
    Verdict ours, theirs;
    ASSERT_TRUE(BothVerdicts(xml, InvoiceSchema(sample), oracle, ours, theirs));
    ASSERT_EQ(1u, ours.findings.size());
    EXPECT_EQ(276, ours.findings[0].line);
    ExpectSame(ours, theirs);
}

TEST(CsSchemaErrorsTest, SeededMutationsOfTheSamplesAreJudgedAsLibxml2JudgesThem)
{
    // VELMORA_SCHEMA_SEED replays another set; each failure names its seed, sample and mutations.
    const char* seedText = std::getenv("VELMORA_SCHEMA_SEED");
    const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261218u;
    constexpr int kCases = 600;
    std::vector<const Sample*> invoices;
    for (const Sample& sample : kSamples)
    {
        if (sample.valid)
        {
            invoices.push_back(&sample);
        }
    }
    Oracle oracle;
    Mutator mutator(seed);
    std::mt19937 choice(seed);
    int judged = 0;
    int refused = 0;
    for (int i = 0; i < kCases; ++i)
    {
        const Sample& sample = *invoices[static_cast<std::size_t>(i) % invoices.size()];
        std::string xml = SampleText(sample);
        std::string trace;
        const int mutations = 1 + static_cast<int>(choice() % 3);
        for (int m = 0; m < mutations; ++m)
        {
            mutator.Mutate(xml, trace);
        }
        // One in four against the version's schema with the signature's.
        const Schema schema = choice() % 4 == 0 ? SignatureSchema(sample) : InvoiceSchema(sample);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i) + ": " + sample.file + ": " +
                     trace);
        Verdict ours, theirs;
        if (!BothVerdicts(xml, schema, oracle, ours, theirs))
        {
            continue;
        }
        ++judged;
        refused += theirs.valid ? 0 : 1;
        ExpectSame(ours, theirs);
        if (HasFailure())
        {
            break;
        }
    }
    // The mutations keep most documents well-formed, and most of those break the schema.
    EXPECT_GT(judged, kCases * 9 / 10);
    EXPECT_GT(refused, judged / 2);
}

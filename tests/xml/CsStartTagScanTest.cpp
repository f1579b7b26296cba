// SPDX-License-Identifier: MIT
// The start-tag scan on its own (compiled in from the library's private sources): its verdict on a document does not
// depend on where the parser's chunks end, whatever falls on the boundary of a chunk or of the scan's 64-byte blocks,
// and what it counts is held against what libxml2 makes of the same bytes.
#include "xml/detail/CsStartTagScan.h"

#include "IsdocSamples.h"
#include "bench/InvoiceGenerator.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using detail::CsStartTagScan;

namespace
{
std::string Attributes(int count, const std::string& prefix = "a")
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += " " + prefix + std::to_string(i) + "=\"v>/" + std::to_string(i) + "\"";
    }
    return text;
}

CsStartTagScan::Refusal Scan(const std::string& text, std::size_t chunk)
{
    CsStartTagScan scan(CsStartTagScan::Bounds{256, 256, 1000000, 1000000, 10000000});
    for (std::size_t at = 0; at < text.size(); at += chunk)
    {
        if (!scan.Feed(text.data() + at, std::min(chunk, text.size() - at)))
        {
            break;
        }
    }
    return scan.GetRefusal();
}
} // namespace

TEST(CsStartTagScanTest, VerdictDoesNotDependOnWhereChunksEnd)
{
    // Markup of every kind the scan passes over, then a tag at or past a bound; each document is also shifted by one
    // to fifteen bytes, so that every part falls on the boundaries of the 64-byte blocks somewhere.
    const std::string prologue = "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r>[.dtd\" [<!ELEMENT r ANY>"
                                 "<!-- ]> --><?pi ]>?><!NOTATION n SYSTEM \"]>\">]><r xmlns=\"urn:r\">"
                                 "<!-- <a b=\"1\"> --><![CDATA[ <c d='1'> ]]]><?pi <e f='1'>?><g h='>' i=\"'\"/>"
                                 "text > = ' \" <empty xmlns:e=\"urn:e\"/>";
    const std::string closing = "</r>";
    using Refusal = CsStartTagScan::Refusal;
    const struct
    {
        const char* name;
        std::string text;
        Refusal refusal;
    } cases[] = {
        {"256 attributes", "<t" + Attributes(256) + "/>", CsStartTagScan::rNone},
        {"257 attributes", "<t" + Attributes(257) + ">x</t>", CsStartTagScan::rTooManyAttributes},
        {"255 declarations, with the root's", "<t" + Attributes(255, "xmlns:p") + "/>", CsStartTagScan::rNone},
        {"256 declarations, with the root's", "<t" + Attributes(256, "xmlns:p") + "/>",
         CsStartTagScan::rTooManyNamespaces},
        {"declarations of closed elements",
         "<t" + Attributes(200, "xmlns:p") + "></t><u><t" + Attributes(200, "xmlns:q") + "></t></u><t" +
             Attributes(200, "xmlns:s") + "/>",
         CsStartTagScan::rNone},
        {"declarations of open elements",
         "<t" + Attributes(200, "xmlns:p") + "><u/><u></u><t" + Attributes(56, "xmlns:q") + ">",
         CsStartTagScan::rTooManyNamespaces},
        {"after text of many \"=\"", std::string(2000, '=') + "<t" + Attributes(257) + ">",
         CsStartTagScan::rTooManyAttributes},
        {"in a comment", "<!--" + Attributes(300) + "-->", CsStartTagScan::rNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (std::size_t shift = 0; shift < 16; ++shift)
        {
            SCOPED_TRACE(shift);
            const std::string text = prologue + std::string(shift, ' ') + c.text + closing;
            const Refusal whole = Scan(text, text.size());
            EXPECT_EQ(c.refusal, whole);
            for (const std::size_t chunk : {1, 2, 3, 5, 7, 16, 31, 63, 64, 65, 127, 4000})
            {
                ASSERT_EQ(whole, Scan(text, chunk)) << chunk;
            }
        }
    }
}

namespace
{
struct Counts
{
    std::size_t nNames;
    std::size_t nIds;
    std::size_t nNodes;
    CsStartTagScan::Refusal eRefusal;
};

// The scan's counts of the text fed in chunks of that size, under bounds that refuse nothing or the given ones.
Counts Count(const std::string& text, std::size_t chunk,
             const CsStartTagScan::Bounds& bounds = {256, 256, 10000000, 10000000, 10000000})
{
    CsStartTagScan scan(bounds);
    for (std::size_t at = 0; at < text.size(); at += chunk)
    {
        if (!scan.Feed(text.data() + at, std::min(chunk, text.size() - at)))
        {
            break;
        }
    }
    return {scan.GetNameCount(), scan.GetIdCount(), scan.GetNodeCount(), scan.GetRefusal()};
}

// What libxml2 makes of the text with the layer's options: the strings in its name dictionary and the nodes of its
// tree, each attribute with its text and each namespace declaration counted; 0 and 0 when it does not parse.
struct Made
{
    int nDictionary;
    std::size_t nNodes;
};

std::size_t TreeNodes(const xmlNode* node)
{
    std::size_t count = 0;
    for (; node != nullptr; node = node->next)
    {
        ++count;
        if (node->type == XML_ELEMENT_NODE)
        {
            for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
            {
                count += 1 + TreeNodes(attribute->children);
            }
            for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
            {
                ++count;
            }
        }
        if (node->type == XML_ELEMENT_NODE || node->type == XML_DTD_NODE)
        {
            count += TreeNodes(node->children);
        }
    }
    return count;
}

void IgnoreError(void* /*data*/, xmlErrorPtr /*error*/) {}

Made ParseWithLibxml2(const std::string& text)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    context->sax->serror = IgnoreError;
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const Made made{doc != nullptr ? xmlDictSize(context->dict) : 0, doc != nullptr ? TreeNodes(doc->children) : 0};
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return made;
}

// A small document of every part whose strings or nodes libxml2 keeps, drawn from the generator: names with and
// without prefixes (bound and unbound, and of more colons), namespace declarations, ID attributes, short and long
// values, texts with carriage returns, ">" and references, comments, processing instructions, CDATA sections and a
// DTD of element and notation declarations.
class RandomDocument
{
public:
    explicit RandomDocument(unsigned seed) : m_random(seed) {}

    std::string Make()
    {
        std::string doctype;
        if (Chance(30))
        {
            doctype = "<!DOCTYPE r [";
            for (int i = Between(1, 3); i > 0; --i)
            {
                doctype += "<!ELEMENT " + Name() + " (" + Name();
                for (int j = Between(0, 3); j > 0; --j)
                {
                    doctype += "|" + Name();
                }
                doctype += ")*>";
            }
            doctype += "<!NOTATION " + Name() + " SYSTEM \"n\">]>";
        }
        return doctype + "<r xmlns:q=\"urn:q\">" + Element(0) + Pick({" ", "\n", "\r\n", "x", "é"}) + "</r>";
    }

private:
    bool Chance(int percent) { return Between(1, 100) <= percent; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::string Pick(const std::vector<std::string>& parts) { return parts[Between(0, int(parts.size()) - 1)]; }

    std::string Run(const std::vector<std::string>& parts, int most)
    {
        std::string text;
        for (int i = Between(0, most); i > 0; --i)
        {
            text += Pick(parts);
        }
        return text;
    }

    std::string Name() { return Pick({"a", "b", "X", "_"}) + Run({"a", "b", "c", "X", "Y", "_", "é", "1"}, 3); }

    std::string QualifiedName()
    {
        const int kind = Between(1, 10);
        if (kind <= 5)
        {
            return Name();
        }
        if (kind <= 8)
        {
            return Pick({"p", "q", "u"}) + ":" + Name();
        }
        return kind == 9 ? Name() + ":" + Name() + ":" + Name() : Pick({"xml:id", "Id", "p:Id", "xmlns", "xmlns:u"});
    }

    std::string Text() { return Run({" ", "\n", "\r\n", "\r", "\t", "a", "b", ">", "&#65;", "&lt;", "é", "x"}, 8); }
    std::string Value() { return Run({"a", "b", "\r\n", "\n", " ", ">", "&#65;", "é", "u"}, 5); }

    std::string Element(int depth)
    {
        const std::string name = Chance(70) ? QualifiedName() : Name();
        std::string text = "<" + name;
        if (Chance(30))
        {
            text += " xmlns:p=\"" + Value() + "u\"";
        }
        std::vector<std::string> names{"xmlns:p"};
        for (int i = Between(0, 3); i > 0; --i)
        {
            const std::string attribute = QualifiedName();
            if (std::find(names.begin(), names.end(), attribute) == names.end())
            {
                names.push_back(attribute);
                text += " " + attribute + Pick({"=", "= ", " =", "\n=\r\n"}) + "\"" + Value() + "\"";
            }
        }
        if (depth > 3 || Chance(30))
        {
            return text + "/>";
        }
        text += ">";
        for (int i = Between(0, 4); i > 0; --i)
        {
            const int kind = Between(1, 20);
            if (kind <= 8)
            {
                text += Text();
            }
            else if (kind <= 10)
            {
                text += "<!--" + Run({" ", "a", ">", "\n"}, 6) + "-->";
            }
            else if (kind <= 12)
            {
                text += "<?" + Pick({"t", "pi", "a:b", "x" + Name()}) + " " + Run({" ", "a", ">"}, 4) + "?>";
            }
            else if (kind == 13)
            {
                text += "<![CDATA[" + Text() + "]]>";
            }
            else
            {
                text += Element(depth + 1);
            }
        }
        return text + "</" + name + ">";
    }

    std::mt19937 m_random;
};
} // namespace

// What the scan counts is never less than what libxml2 makes of the same bytes, whatever the shape: its name
// dictionary holds no more strings than the scan's names and IDs (and the three libxml2 puts there itself), and its
// tree no more nodes than the scan counts. Real documents are counted near what libxml2 makes, so that their bounds
// stay far above them.
TEST(CsStartTagScanTest, CountsNoLessThanLibxml2Makes)
{
    const auto distinct = [](const std::string& open, int count, const std::string& close)
    {
        std::string text = "<r>";
        for (int i = 0; i < count; ++i)
        {
            text += open + std::to_string(i) + close;
        }
        return text + "</r>";
    };
    std::vector<std::pair<std::string, std::string>> documents{
        {"element names", distinct("<n", 3000, "/>")},
        {"attribute names", distinct("<e a", 3000, "=\"1\"/>")},
        {"prefixes", distinct("<p", 3000, ":e xmlns:p=\"u\"/>")},
        {"unbound prefixes", distinct("<e p:a", 3000, "='1'/>")},
        {"namespace URIs", distinct("<e xmlns=\"u", 3000, "\"/>")},
        {"short texts", distinct("<e>", 900, "</e>")},
        {"short texts after end tags", distinct("<e/>", 900, "")},
        {"short texts after a dropped carriage return", distinct("<e>\r\n", 900, "</e>")},
        {"short texts ending in \">\"", distinct("<e>", 900, "></e>")},
        {"short values", distinct("<e v='", 900, "'/>")},
        {"xml:id", distinct("<e xml:id='i", 3000, "'/>")},
        {"processing instructions", distinct("<?t", 3000, "?>")},
    };
    std::string blanks = "<r>";
    std::string returns = "<r>";
    for (int i = 0; i < 3000; ++i)
    {
        std::string run;
        for (int n = i; n > 0; n /= 3)
        {
            run += " \t\n"[n % 3];
        }
        blanks += "<e/>" + run;
        returns += "<e/>\r\n" + run.substr(0, 20) + "\r\n";
    }
    documents.emplace_back("blank texts", blanks + "</r>");
    documents.emplace_back("blank texts with carriage returns", returns + "</r>");
    std::string doctype = "<!DOCTYPE r [";
    for (int i = 0; i < 3000; ++i)
    {
        doctype += "<!ELEMENT e" + std::to_string(i) + " (a|b" + std::to_string(i) + ")>";
    }
    documents.emplace_back("declarations of the DTD", doctype + "]><r/>");
    for (unsigned seed = 1; seed <= 400; ++seed)
    {
        documents.emplace_back("random document " + std::to_string(seed), RandomDocument(seed).Make());
    }
    for (const auto& [name, text] : documents)
    {
        SCOPED_TRACE(name);
        const Counts counts = Count(text, text.size());
        const Made made = ParseWithLibxml2(text);
        ASSERT_GT(made.nNodes, 0U) << text;
        EXPECT_GE(counts.nNames + counts.nIds + 3, static_cast<std::size_t>(made.nDictionary)) << text;
        EXPECT_GE(counts.nNodes, made.nNodes) << text;
    }
    std::vector<std::pair<std::string, std::string>> real;
    for (const IsdocSamples::Sample& sample : IsdocSamples::kSamples)
    {
        real.emplace_back(sample.file, IsdocSamples::SampleText(sample));
    }
    real.emplace_back("10,000-line invoice", InvoiceGenerator::Make602(10000));
    for (const auto& [name, text] : real)
    {
        SCOPED_TRACE(name);
        const Counts counts = Count(text, 65536);
        const Made made = ParseWithLibxml2(text);
        EXPECT_GE(counts.nNames + counts.nIds + 3, static_cast<std::size_t>(made.nDictionary));
        EXPECT_LE(counts.nNames, 2U * static_cast<std::size_t>(made.nDictionary));
        EXPECT_GE(counts.nNodes, made.nNodes);
        EXPECT_LE(counts.nNodes, 2 * made.nNodes);
    }
}

// Names, values and texts cut by a chunk's end are read whole, and each bound refuses at the first string or node
// past it.
TEST(CsStartTagScanTest, CountsAndBoundsDoNotDependOnWhereChunksEnd)
{
    const std::string longName = "L" + std::string(70, 'x');
    const std::string every = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r (a|b,c)><!NOTATION n SYSTEM \"n\">]>"
                              "<r xmlns=\"urn:r\" xmlns:p=\"urn:p\"><p:e p:a='1' xml:id='i1' Id=\"i2\" q:Id='x>y'>a\r\n"
                              "</p:e>\r\n \t<" +
                              longName + " " + longName + "=\"\"/>ab>c<?t x?><!-- c --><![CDATA[x]]>  <a:b:c/></r>";
    const Counts whole = Count(every, every.size());
    EXPECT_EQ(3U, whole.nIds);
    for (std::size_t shift = 0; shift < 16; ++shift)
    {
        SCOPED_TRACE(shift);
        const std::string text = std::string(shift, ' ') + every;
        for (const std::size_t chunk : {1, 2, 3, 5, 7, 16, 31, 63, 64, 65, 127})
        {
            SCOPED_TRACE(chunk);
            const Counts counts = Count(text, chunk);
            EXPECT_EQ(whole.nNames, counts.nNames);
            EXPECT_EQ(whole.nIds, counts.nIds);
            EXPECT_EQ(whole.nNodes, counts.nNodes);
        }
    }
    // Each bound set at what the document holds passes it; one less refuses it, in chunks of any size.
    const struct
    {
        const char* name;
        CsStartTagScan::Bounds bounds;
        CsStartTagScan::Refusal refusal;
    } cases[] = {
        {"names at their bound", {256, 256, whole.nNames, 10, 1000}, CsStartTagScan::rNone},
        {"names past their bound", {256, 256, whole.nNames - 1, 10, 1000}, CsStartTagScan::rTooManyNames},
        {"IDs past their bound", {256, 256, 1000, 1, 1000}, CsStartTagScan::rTooManyIds},
        {"nodes at their bound", {256, 256, 1000, 10, whole.nNodes}, CsStartTagScan::rNone},
        {"nodes past their bound", {256, 256, 1000, 10, whole.nNodes - 1}, CsStartTagScan::rTooManyNodes},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}, every.size()})
        {
            EXPECT_EQ(c.refusal, Count(every, chunk, c.bounds).eRefusal) << chunk;
        }
    }
}

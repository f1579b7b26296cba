// SPDX-License-Identifier: MIT
// The counts of what libxml2 makes while it parses (compiled in from the library's private sources), held against
// libxml2's own: its tree walked node by node, its name dictionary and its ID table, over generated documents of every
// part it keeps something of, names of any number of colons among them; and a parse past a bound stopped a few
// thousand bytes after it.
#include "xml/detail/CsParseBounds.h"

#include "IsdocSamples.h"
#include "bench/InvoiceGenerator.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using detail::CsParseBounds;

namespace
{
constexpr CsParseBounds::Bounds kUnbounded{10000000, 10000000, 10000000};

void IgnoreError(void* /*data*/, xmlErrorPtr /*error*/) {}

// Every node of the tree as libxml2 made it, an attribute with its text and a namespace declaration counted.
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

// One parse with the layer's options and the counts attached: the verdict and the counts read at its end, beside
// libxml2's own (its dictionary's strings, its ID table's entries, its tree's nodes and the notations, which are kept
// in a table of the DTD, not in the tree).
struct Parsed
{
    bool bLoaded = false;
    bool bWithin = false;
    CsParseBounds::Refusal eRefusal = CsParseBounds::rNone;
    std::size_t nNames = 0;
    std::size_t nIds = 0;
    std::size_t nNodes = 0;
    int iDictionary = 0;
    int iIdTable = 0;
    std::size_t nTree = 0;
};

Parsed Parse(const std::string& text, const CsParseBounds::Bounds& bounds)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    context->sax->serror = IgnoreError;
    CsParseBounds counts(bounds);
    counts.Attach(context);
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
    Parsed parsed;
    parsed.bWithin = counts.Check(0, doc);
    parsed.bLoaded = doc != nullptr;
    parsed.eRefusal = counts.GetRefusal();
    parsed.nNames = counts.GetNameCount();
    parsed.nIds = counts.GetIdCount();
    parsed.nNodes = counts.GetNodeCount();
    parsed.iDictionary = xmlDictSize(context->dict);
    if (doc != nullptr)
    {
        parsed.iIdTable = doc->ids != nullptr ? xmlHashSize(static_cast<xmlHashTablePtr>(doc->ids)) : 0;
        parsed.nTree = TreeNodes(doc->children);
        if (doc->intSubset != nullptr && doc->intSubset->notations != nullptr)
        {
            parsed.nTree +=
                static_cast<std::size_t>(xmlHashSize(static_cast<xmlHashTablePtr>(doc->intSubset->notations)));
        }
    }
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return parsed;
}

// A small document of every part whose strings or nodes libxml2 keeps: names of any number of colons (their prefixes
// bound, unbound, or the name's first part of several), namespace declarations, ID attributes, short and long values,
// texts with carriage returns, ">" and references, comments, processing instructions, CDATA sections and a DTD of
// element and notation declarations.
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

    // A name of colons parts, each part a name of its own, the first a prefix bound, unbound or either.
    std::string ColonName(int colons)
    {
        std::string name = colons > 0 ? Pick({"p", "q", "u", "xml", "xmlns", Name()}) : Name();
        for (int i = 0; i < colons; ++i)
        {
            name += ":" + Name();
        }
        return name;
    }

    std::string Name() { return Pick({"a", "b", "X", "_"}) + Run({"a", "b", "c", "X", "Y", "_", "é", "1"}, 3); }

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

    std::string QualifiedName()
    {
        const int kind = Between(1, 10);
        if (kind <= 4)
        {
            return Name();
        }
        if (kind <= 9)
        {
            return ColonName(Between(1, 6));
        }
        return Pick({"xml:id", "Id", "p:Id", "u:Id", "xmlns", "xmlns:u"});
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
                text += "<![CDATA[" + Text() + "]]>" + Pick({"", "<![CDATA[" + Text() + "]]>"});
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

// Whatever the shape, the counts are what libxml2 made: every node of its tree (and each notation), the ID attributes
// it registered or the signature check would, and the dictionary's strings less the ID values in it. Each bound set at
// the count lets the document through and one less refuses it with its reason; a document let through never holds more
// strings in its dictionary than the bounds on names and IDs together and the three libxml2 puts there itself.
TEST(CsParseBoundsTest, CountsAreWhatLibxml2MadeOfEveryShape)
{
    std::vector<std::pair<std::string, std::string>> documents;
    for (unsigned seed = 1; seed <= 400; ++seed)
    {
        documents.emplace_back("random document " + std::to_string(seed), RandomDocument(seed).Make());
    }
    for (const IsdocSamples::Sample& sample : IsdocSamples::kSamples)
    {
        documents.emplace_back(sample.file, IsdocSamples::SampleText(sample));
    }
    documents.emplace_back("1,000-line invoice", InvoiceGenerator::Make602(1000));
    for (const auto& [name, text] : documents)
    {
        SCOPED_TRACE(name);
        const Parsed parsed = Parse(text, kUnbounded);
        ASSERT_TRUE(parsed.bLoaded) << text;
        EXPECT_TRUE(parsed.bWithin);
        EXPECT_EQ(parsed.nTree, parsed.nNodes) << text;
        EXPECT_GE(parsed.nIds, static_cast<std::size_t>(parsed.iIdTable));
        EXPECT_LE(static_cast<std::size_t>(parsed.iDictionary),
                  parsed.nNames + static_cast<std::size_t>(parsed.iIdTable) + 3)
            << text;
        const struct
        {
            const char* name;
            CsParseBounds::Bounds bounds;
            CsParseBounds::Refusal refusal;
        } cases[] = {
            {"at the counts", {parsed.nNames, parsed.nIds, parsed.nNodes}, CsParseBounds::rNone},
            {"one name less", {parsed.nNames - 1, parsed.nIds, parsed.nNodes}, CsParseBounds::rTooManyNames},
            {"one node less", {parsed.nNames, parsed.nIds, parsed.nNodes - 1}, CsParseBounds::rTooManyNodes},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.refusal, Parse(text, c.bounds).eRefusal);
        }
        if (parsed.nIds > 0)
        {
            EXPECT_EQ(CsParseBounds::rTooManyIds,
                      Parse(text, {parsed.nNames, parsed.nIds - 1, parsed.nNodes}).eRefusal);
        }
    }
}

// Names of any number of colons, their prefixes bound or not: the count of names is the strings libxml2 keeps of them
// (of "p:q:a:b" it keeps "a:b", "q:a:b" and the whole, besides the parts it read), however it splits them.
TEST(CsParseBoundsTest, NamesOfAnyNumberOfColonsCountWhatLibxml2Keeps)
{
    RandomDocument random(78);
    for (int colons = 0; colons <= 8; ++colons)
    {
        for (const bool bound : {false, true})
        {
            SCOPED_TRACE(std::to_string(colons) + (bound ? " colons, prefixes bound" : " colons"));
            std::string text = bound ? "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xmlns:u=\"urn:u\">" : "<r>";
            for (int i = 0; i < 300; ++i)
            {
                const std::string name = random.ColonName(colons) + std::to_string(i);
                text += "<" + name + " " + random.ColonName(colons) + "a" + std::to_string(i) + "=\"1\"/>";
            }
            text += "</r>";
            const Parsed parsed = Parse(text, kUnbounded);
            ASSERT_TRUE(parsed.bLoaded) << text;
            EXPECT_EQ(parsed.nTree, parsed.nNodes);
            // Each element and attribute name is at least one string of its own.
            EXPECT_GE(parsed.nNames, 600U);
            EXPECT_EQ(CsParseBounds::rTooManyNames, Parse(text, {parsed.nNames - 1, 10, 1000000}).eRefusal);
        }
    }
}

namespace
{
// Hands the parser the text a piece at a time, as the layer's source does: before each piece the counts are checked,
// and past a bound the parser gets nothing more.
struct PieceSource
{
    const std::string* pText;
    std::size_t nAt = 0;
    CsParseBounds* pCounts = nullptr;
};

int ReadPiece(void* context, char* buffer, int length)
{
    auto* source = static_cast<PieceSource*>(context);
    if (!source->pCounts->Check(0))
    {
        return -1;
    }
    const std::size_t count = std::min(static_cast<std::size_t>(length), source->pText->size() - source->nAt);
    std::memcpy(buffer, source->pText->data() + source->nAt, count);
    source->nAt += count;
    return static_cast<int>(count);
}

int ClosePiece(void* /*context*/)
{
    return 0;
}
} // namespace

// A parse is stopped a few thousand bytes past the point where a bound was passed, not at the end of the document.
TEST(CsParseBoundsTest, AParsePastABoundStopsWithinAFewThousandBytes)
{
    const auto repeated = [](const std::function<std::string(int)>& part)
    {
        std::string text = "<r>";
        for (int i = 0; i < 100000; ++i)
        {
            text += part(i);
        }
        return text + "</r>";
    };
    const struct
    {
        const char* name;
        std::string text;
        CsParseBounds::Refusal refusal;
    } cases[] = {
        {"distinct names", repeated([](int i) { return "<p:q:a" + std::to_string(i) + ":b/>"; }),
         CsParseBounds::rTooManyNames},
        {"xml:id values", repeated([](int i) { return "<e xml:id=\"i" + std::to_string(i) + "\"/>"; }),
         CsParseBounds::rTooManyIds},
        {"empty elements", repeated([](int) { return "<e/>"; }), CsParseBounds::rTooManyNodes},
    };
    // Each bound a thousand, the others far above what the parts make before it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        context->sax->serror = IgnoreError;
        CsParseBounds counts({c.refusal == CsParseBounds::rTooManyNames ? 1000U : 100000U,
                              c.refusal == CsParseBounds::rTooManyIds ? 1000U : 100000U,
                              c.refusal == CsParseBounds::rTooManyNodes ? 1000U : 100000U});
        counts.Attach(context);
        PieceSource source{&c.text, 0, &counts};
        xmlDocPtr doc = xmlCtxtReadIO(context, ReadPiece, ClosePiece, &source, nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
        EXPECT_FALSE(counts.Check(0, doc));
        EXPECT_EQ(c.refusal, counts.GetRefusal());
        // A thousand parts take at most 22 bytes each; the parser asks for 4,000 bytes at a time.
        EXPECT_LT(source.nAt, 1000U * 22 + 3 * 4000) << source.nAt << " of " << c.text.size();
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(context);
    }
}

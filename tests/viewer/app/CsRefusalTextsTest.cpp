// SPDX-License-Identifier: MIT
#include "viewer/app/CsRefusalTexts.h"

#include "bench/InvoiceGenerator.h"
#include "xml/CsLibXml2Layer.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

// The numbers of the refusals are written as Czech and Slovak write them: grouped by three from the right, with
// no-break spaces, so that a number never breaks across lines.
TEST(CsRefusalTextsTest, NumbersAreGroupedAsTheLanguagesWriteThem)
{
    const std::string space = "\xC2\xA0";
    const struct
    {
        std::uint64_t number;
        std::string text;
    } cases[] = {
        {0, "0"},
        {256, "256"},
        {1024, "1" + space + "024"},
        {30000, "30" + space + "000"},
        {1250000, "1" + space + "250" + space + "000"},
        {536870912, "536" + space + "870" + space + "912"},
        {18446744073709551615ULL,
         "18" + space + "446" + space + "744" + space + "073" + space + "709" + space + "551" + space + "615"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.text, CsRefusalTexts::Grouped(c.number).GetString());
    }
}

namespace
{
// The nodes libxml2 makes of an invoice of that many lines, each attribute with its text and each namespace
// declaration counted, as the XML layer bounds them.
std::size_t NodesOf(const xmlNode* node)
{
    std::size_t count = 0;
    for (; node != nullptr; node = node->next)
    {
        ++count;
        if (node->type == XML_ELEMENT_NODE)
        {
            for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
            {
                count += 1 + NodesOf(attribute->children);
            }
            for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
            {
                ++count;
            }
            count += NodesOf(node->children);
        }
    }
    return count;
}

std::size_t InvoiceNodes(int lines)
{
    const std::string text = InvoiceGenerator::Make602(lines);
    xmlDocPtr doc =
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, CsLibXml2Layer::GetParseOptions());
    const std::size_t nodes = doc != nullptr ? NodesOf(doc->children) : 0;
    xmlFreeDoc(doc);
    return nodes;
}
} // namespace

// "Up to about so many lines" is true of an invoice: the line count the refusal names opens within the bound on nodes,
// and the longest invoice that opens has no more than a thousand lines more (the count is rounded down).
TEST(CsRefusalTextsTest, TheLineLimitIsTrueOfAnInvoice)
{
    const std::size_t thousand = InvoiceNodes(1000);
    const std::size_t perLine = (InvoiceNodes(2000) - thousand) / 1000;
    const std::size_t rest = thousand - 1000 * perLine;
    const std::size_t longest = (static_cast<std::size_t>(CsLibXml2Layer::MAX_DOCUMENT_NODES) - rest) / perLine;
    const auto limit = static_cast<std::size_t>(CsRefusalTexts::GetLineLimit());
    EXPECT_LE(limit, longest);
    EXPECT_GT(limit + 1000, longest);
}

// SPDX-License-Identifier: MIT
// The start-tag scan on its own (compiled in from the library's private sources): its verdict on a document does not
// depend on where the parser's chunks end, whatever falls on the boundary of a chunk or of the scan's 64-byte blocks.
#include "xml/detail/CsStartTagScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
    CsStartTagScan scan(CsStartTagScan::Bounds{256, 256, 10000000});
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

// The particles of the DTD's content models, which libxml2 builds whole before any callback sees them, are counted
// wherever the chunks end, and nothing that only looks like one (in a quoted literal, a comment, the document's text);
// the bound refuses at the first particle past it.
TEST(CsStartTagScanTest, ParticlesOfContentModelsAreCountedWhereverChunksEnd)
{
    const std::string every = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r (a|b,c)><!-- (x|y) -->"
                              "<!NOTATION n SYSTEM \"(n|m)\"><!ELEMENT a ((b|c)*,d)>]><r>(t|u)<e a='(v|w)'/></r>";
    const auto count = [](const std::string& text, std::size_t chunk, std::size_t bound)
    {
        CsStartTagScan scan(CsStartTagScan::Bounds{256, 256, bound});
        for (std::size_t at = 0; at < text.size(); at += chunk)
        {
            if (!scan.Feed(text.data() + at, std::min(chunk, text.size() - at)))
            {
                break;
            }
        }
        return std::make_pair(scan.GetNodeCount(), scan.GetRefusal());
    };
    for (std::size_t shift = 0; shift < 16; ++shift)
    {
        SCOPED_TRACE(shift);
        const std::string text = std::string(shift, ' ') + every;
        for (const std::size_t chunk : {1, 2, 3, 5, 7, 16, 31, 63, 64, 65, 127, 4000})
        {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(std::make_pair(std::size_t{7}, CsStartTagScan::rNone), count(text, chunk, 7));
            EXPECT_EQ(CsStartTagScan::rTooManyNodes, count(text, chunk, 6).second);
        }
    }
}

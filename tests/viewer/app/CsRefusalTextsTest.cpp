// SPDX-License-Identifier: MIT
#include "viewer/app/CsRefusalTexts.h"

#include "AppTestSupport.h"
#include "bench/InvoiceGenerator.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "tests/isdoc/io/ZipBuilder.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlSchemaValidationException.h"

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

// An encrypted package is said as the library found it: an encrypted manifest leaves the main document unknown, which
// is not the same as an encrypted main document, in either language.
TEST(CsRefusalTextsTest, AnEncryptedManifestIsSaidAsTheManifestNotAsTheMainDocument)
{
    const AppTest::ScratchFolder folder;
    const std::string manifest = "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                 "<maindocument filename=\"jina.isdoc\"/></manifest>";
    // Only the flag of traditional encryption: the library reads no encrypted entry without its password.
    const auto encrypted = [](const char* name, const std::string& content)
    {
        ZipBuild::Item item(name, content);
        item.flags |= 1;
        return item;
    };
    const std::string encryptedManifest = folder.Write(
        "manifest.isdocx",
        ZipBuild::Build({{"faktura.isdoc", "F"}, {"jina.isdoc", "J"}, encrypted("manifest.xml", manifest)}).bytes);
    const std::string encryptedMain =
        folder.Write("main.isdocx", ZipBuild::Build({encrypted("faktura.isdoc", "F")}).bytes);
    const struct
    {
        const std::string& path;
        CsISDOCResMgr::Localization language;
        const char* said;
    } cases[] = {
        {encryptedManifest, CsISDOCResMgr::Czech, "Manifest balíčku je zašifrovaný"},
        {encryptedManifest, CsISDOCResMgr::Slovak, "Manifest balíčka je zašifrovaný"},
        {encryptedMain, CsISDOCResMgr::Czech, "Hlavní doklad balíčku"},
        {encryptedMain, CsISDOCResMgr::Slovak, "Hlavný doklad balíčka"},
    };
    CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.said);
        ASSERT_TRUE(CsISDOCResMgr::InitManager(c.language));
        const ISDOCRecognizedPackage package =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(c.path.c_str()));
        ASSERT_EQ(1, package.m_SchemaErrors.GetCount());
        ASSERT_EQ(CsPackageExtractor::prEncrypted, package.m_SchemaErrors[0].m_iErrorCode);
        const std::string text = CsRefusalTexts::LoadRefusal(package.m_SchemaErrors[0]).Str();
        EXPECT_EQ(0u, text.find(c.said)) << text;
    }
    ASSERT_TRUE(CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech));
    CsISDOCResMgr::SetResourceFolder(CString());
}

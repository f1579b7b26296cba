// SPDX-License-Identifier: MIT
#include "xml/CsHashCalculator.h"

#include "IsdocSamples.h"
#include "common/HashAlgorithm.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace IsdocSamples;

namespace
{
// Base64 of the digest of the bytes, as OpenSSL's command line computes it.
std::string OpenSslBase64Digest(const char* option, const std::string& path)
{
    // The -binary option hands the raw digest bytes to the second command instead of hex text, and
    // -A keeps the Base64 on a single line, so that a long SHA-512 value is not wrapped.
    const std::string command =
        std::string("openssl dgst -") + option + " -binary '" + path + "' | openssl base64 -A 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        // Each fgets call yields at most 255 characters, so the pieces are joined until the end of
        // the stream. If the pipe cannot be opened, the result stays empty.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

CString Hash(const char* xml, int algorithm = HashAlgorithm::haSHA256)
{
    return CsHashCalculator::CalculateHashFromXml(algorithm, CString(xml));
}
} // namespace

TEST(CsHashCalculatorTest, DigestOfCanonicalFormAgreesWithOpenSsl)
{
    ScratchFolder scratch;
    // Canonical XML 1.0 of the text below.
    const std::string canonical = scratch.Write("c14n.xml", "<a b=\"2\" z=\"1\"><!-- n --><e></e></a>");
    // Differs from the canonical text in the declaration, the quotes, the attribute order, the
    // short form of the empty element and the final newline.
    const char* text = "<?xml version='1.0' encoding='UTF-8'?>\n<a z='1' b=\"2\"><!-- n --><e/></a>\n";
    const struct
    {
        int algorithm;
        const char* option;
    } algorithms[] = {{0, "md5"}, {1, "sha1"}, {3, "sha256"}, {4, "sha384"}, {5, "sha512"}};
    for (const auto& a : algorithms)
    {
        SCOPED_TRACE(a.option);
        const std::string expected = OpenSslBase64Digest(a.option, canonical);
        // Without this stop, a missing openssl command and a failed hash would both give an empty
        // string and compare as equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, Hash(text, a.algorithm).Str());
    }
}

TEST(CsHashCalculatorTest, WritingDetailsDoNotChangeTheDigest)
{
    const CString reference = Hash("<r><a x=\"1\" y=\"2\">t</a></r>");
    ASSERT_FALSE(reference.IsEmpty());
    const char* same[] = {
        "<r><a y=\"2\" x=\"1\">t</a></r>",
        "<r><a x='1' y='2'>t</a></r>",
        "<?xml version=\"1.0\"?><r><a x=\"1\" y=\"2\">t</a></r>",
        "\n\n<r><a x=\"1\"   y=\"2\" >t</a></r>\n\n  ",
    };
    for (const char* text : same)
    {
        SCOPED_TRACE(text);
        EXPECT_STREQ(reference, Hash(text));
    }
    // These differences survive canonicalisation: a comment, a newline inside the root (it is a
    // text node there) and another attribute value.
    const char* different[] = {
        "<r><!-- c --><a x=\"1\" y=\"2\">t</a></r>",
        "<r>\n<a x=\"1\" y=\"2\">t</a></r>",
        "<r><a x=\"1\" y=\"3\">t</a></r>",
    };
    for (const char* text : different)
    {
        SCOPED_TRACE(text);
        EXPECT_STRNE(reference, Hash(text));
    }
    // Failure is reported as an empty string, both for XML that does not parse and for the
    // algorithm numbers 2 and 7.
    EXPECT_STREQ("", Hash("<r>"));
    EXPECT_STREQ("", Hash("<r/>", 2));
    EXPECT_STREQ("", Hash("<r/>", 7));
}

TEST(CsHashCalculatorTest, FilesAndDocumentHandles)
{
    ScratchFolder scratch;
    const std::string text = ReadFile(SharedPath("samples/isdoc2ubl_example1.isdoc"));
    const std::string path = scratch.Write("invoice.isdoc", text);
    const CString fromText = CsHashCalculator::CalculateHashFromXml(HashAlgorithm::haSHA512, CString(text));
    // SHA-512 gives 64 bytes, and Base64 turns each started group of 3 into 4 characters: 22
    // groups make 88.
    EXPECT_EQ(88, fromText.GetLength());
    EXPECT_STREQ(fromText, CsHashCalculator::CalculateHashForXmlFile(HashAlgorithm::haSHA512, CString(path)));
    EXPECT_STREQ(
        "", CsHashCalculator::CalculateHashForXmlFile(HashAlgorithm::haSHA512, CString(scratch.PathOf("missing.xml"))));

    CsXmlDocPtr doc;
    ASSERT_EQ(1, doc->Load(CString(text), 1));
    doc->SetIndent(0);
    const CsXmlNodePtr asNode(doc.Ptr());
    EXPECT_STREQ(fromText, CsHashCalculator::CalculateHashForXml(HashAlgorithm::haSHA512, asNode));
    EXPECT_STREQ(fromText, doc->CalculateHash(HashAlgorithm::haSHA512));
    // A node handle is hashed only when it refers to a whole document; a root element gives an
    // empty string, just as an empty handle does.
    EXPECT_STREQ("", CsHashCalculator::CalculateHashForXml(HashAlgorithm::haSHA512, doc->GetDocumentRootElement()));
    EXPECT_STREQ("", CsHashCalculator::CalculateHashForXml(HashAlgorithm::haSHA512, CsXmlNodePtr()));
}

// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlWriter.h"

#include "XmlTestSupport.h"
#include "viewer/xml/CsXmlElement.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace CsXml;

namespace
{
// Checks the text and bytes CsXmlWriter produces. One test changes the settings of a single writer
// step by step, so each expected result depends on the calls before it; the other compares
// canonical output with what xmllint prints for the same input, and is skipped where that tool is
// not configured. This sample gives canonicalization something to do: unsorted attributes, extra
// spaces, an empty element and a prefix declared on r but used on e.
const char* const Sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- head -->
<r xmlns="urn:r" xmlns:u="urn:unused" b="2" a="1"><e  u:x="&quot;q&quot;"/><t>a &amp; b</t><?pi data?></r>)";

#ifdef VELMORAXML_XMLLINT
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return out;
    }
    char buffer[4096];
    std::size_t read = 0;
    // fread returns 0 at the end of the output, so output longer than the buffer is gathered in
    // pieces. A failed popen gives an empty string, which the caller rejects.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        out.append(buffer, read);
    }
    pclose(pipe);
    return out;
}
#endif
} // namespace

TEST(CsXmlWriterTest, WritesWithItsSettings)
{
    auto doc = LoadDocument("<r><a>1</a></r>");
    CsXmlWriter writer;
    const CString plain = writer.WriteToString(doc);
    EXPECT_EQ(plain.Find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0);
    EXPECT_NE(plain.Find("\n  <a>1</a>"), -1);

    writer.SetOmitXmlDeclaration(TRUE);
    writer.SetIndent(FALSE);
    // The closing line break stays even without declaration and indentation.
    EXPECT_EQ(writer.WriteToString(doc), "<r><a>1</a></r>\n");
    EXPECT_EQ(writer.WriteToString(doc->GetDocumentElement()->GetFirstChild()), "<a>1</a>\n");

    writer.SetOmitXmlDeclaration(FALSE);
    writer.SetStandalone(TRUE);
    writer.SetEncoding("windows-1250");
    doc->GetDocumentElement()->SetText(CString("\xC5\xBE"));
    CByteArray bytes;
    // Written as bytes because the result is not UTF-8: the character set above as C5 BE becomes
    // the single byte 9E.
    writer.Write(doc, bytes);
    const std::string written(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    EXPECT_NE(written.find("encoding=\"windows-1250\" standalone=\"yes\""), std::string::npos);
    EXPECT_NE(written.find("<r>\x9E</r>"), std::string::npos);

    writer.SetEncoding("no-such-encoding");
    EXPECT_EQ(CodeOf([&] { writer.WriteToString(doc); }), 16);
    EXPECT_EQ(CodeOf([&] { writer.WriteToString(nullptr); }), 16);
}

TEST(CsXmlWriterTest, CanonicalFormMatchesXmllint)
{
#ifndef VELMORAXML_XMLLINT
    GTEST_SKIP() << "xmllint is not installed";
#else
    // mkstemp fills in the X characters in place, so this must be a writable array.
    char path[] = "/tmp/velmoraxml-c14n-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // xmllint reads it.
    std::ofstream(path) << Sample;

    auto doc = CreateDocument();
    // Set before loading, since canonical form keeps white space and dropped text could not be
    // regained.
    doc->SetPreserveWhiteSpace(TRUE);
    doc->LoadXml(Sample);
    CsXmlWriter writer;
    writer.SetCanonical(TRUE);
    writer.SetIndent(FALSE);
    struct Case
    {
        int mode;
        const char* option;
    };
    for (const Case& c : {Case{0, "--c14n"}, Case{1, "--exc-c14n"}, Case{2, "--c14n11"}})
    {
        SCOPED_TRACE(c.option);
        writer.SetCanonicalMode(c.mode);
        const std::string expected = RunCommand(std::string(VELMORAXML_XMLLINT) + " " + c.option + " " + path);
        // Empty output would mean that the command failed, not that the canonical form is empty.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(writer.WriteToString(doc).Str(), expected);
    }
    writer.SetCanonicalMode(7);
    EXPECT_EQ(CodeOf([&] { writer.WriteToString(doc); }), 16);
    std::remove(path);
#endif
}

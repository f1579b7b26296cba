// SPDX-License-Identifier: MIT
// Documents in encodings other than UTF-8: the bounds on start tags hold on what the parser reads whatever the
// encoding, what the program does not read is refused with its reason, and what loads reads as xmllint reads it.
#include "IsdocSamples.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using IsdocSamples::LoadBytes;
using IsdocSamples::ScratchFolder;
using IsdocSamples::Utf16Le;

namespace
{
using Reason = CsXmlSchemaValidationException;

// The UTF-8 text in the encoding, as iconv writes it.
std::string Encode(const std::string& utf8, const char* encoding)
{
    iconv_t converter = iconv_open(encoding, "UTF-8");
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), converter) << encoding;
    if (converter == reinterpret_cast<iconv_t>(-1))
    {
        return std::string();
    }
    std::string out(utf8.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* next = out.data();
    std::size_t room = out.size();
    const bool done = iconv(converter, &in, &left, &next, &room) != static_cast<std::size_t>(-1) &&
                      iconv(converter, nullptr, nullptr, &next, &room) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    EXPECT_TRUE(done) << encoding;
    out.resize(out.size() - room);
    return out;
}

// A CJK character (in UTF-8) whose encoding is two bytes, the second of them trail: a byte that means markup in
// ASCII inside a character of a multi-byte encoding.
std::string CharEndingIn(const char* encoding, char trail)
{
    for (char32_t code = 0x3000; code < 0xA000; ++code)
    {
        const std::string utf8 = {static_cast<char>(0xE0 | (code >> 12)),
                                  static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                                  static_cast<char>(0x80 | (code & 0x3F))};
        iconv_t converter = iconv_open(encoding, "UTF-8");
        char out[8];
        char* in = const_cast<char*>(utf8.data());
        std::size_t left = utf8.size();
        char* next = out;
        std::size_t room = sizeof out;
        const bool converted = iconv(converter, &in, &left, &next, &room) != static_cast<std::size_t>(-1);
        iconv_close(converter);
        if (converted && sizeof out - room == 2 && out[1] == trail)
        {
            return utf8;
        }
    }
    ADD_FAILURE() << "no character of " << encoding << " ends in " << trail;
    return std::string();
}

std::string Declaration(const std::string& encoding, const std::string& blanks = " ")
{
    return "<?xml version=\"1.0\"" + blanks + "encoding=\"" + encoding + "\"?>";
}

std::string Attributes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += " a" + std::to_string(i) + "=\"v\"";
    }
    return text;
}

std::string Utf16Be(const std::string& utf8)
{
    std::string text = Utf16Le(utf8);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    {
        std::swap(text[i], text[i + 1]);
    }
    return text;
}

// UTF-7 in which "<" and "=" are hidden in base64 too (RFC 2152 lets an encoder write them either way).
std::string HiddenUtf7(const std::string& utf8)
{
    std::string text = Encode(utf8, "UTF-7");
    std::string hidden;
    for (const char c : text)
    {
        hidden += c == '<' ? "+ADw-" : c == '=' ? "+AD0-" : std::string(1, c);
    }
    return hidden;
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        {
            output.append(buffer, read);
        }
        pclose(pipe);
    }
    return output;
}

std::string Canonical(CsXmlDocPtr& doc)
{
    unsigned char* bytes = nullptr;
    if (CsLibXml2Layer::CanonizeXmlDoc(doc->GetUnderlyingDoc(), &bytes) != 1)
    {
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(bytes));
    xmlFree(bytes);
    return text;
}
} // namespace

// The shapes that held the parser for minutes while the bound looked at other bytes than it read, and their
// neighbours: each is refused before the parser reads the part it would spend its time on.
TEST(CsXmlDocEncodingTest, BoundsHoldOnWhatTheParserReadsInEveryEncoding)
{
    const std::string tag = "<r" + Attributes(300) + "/>";
    struct Case
    {
        std::string name;
        std::string bytes;
        int reason;
    };
    std::vector<Case> cases;
    for (const char* encoding : {"Shift_JIS", "GBK", "GB18030", "Big5"})
    {
        const std::string open = CharEndingIn(encoding, '[');
        const std::string close = CharEndingIn(encoding, ']');
        cases.push_back({std::string(encoding) + ": \"[\" as a second byte in the DOCTYPE's name",
                         Declaration(encoding) + Encode("<!DOCTYPE r" + open + ">" + tag, encoding),
                         Reason::lrTooManyAttributes});
        cases.push_back(
            {std::string(encoding) + ": \"]\" as a second byte in a CDATA section",
             Declaration(encoding) + Encode("<r><![CDATA[" + close + "]><!--]]>" + tag + "<!-- --></r>", encoding),
             Reason::lrTooManyAttributes});
    }
    cases.push_back(
        {"UTF-7 hiding \"<\" and \"=\"", Declaration("UTF-7") + HiddenUtf7(tag), Reason::lrTooManyAttributes});
    cases.push_back({"ISO-2022-JP after an escape",
                     Declaration("ISO-2022-JP") + Encode("<r>\xE6\x97\xA5\xE6\x9C\xAC" + tag + "</r>", "ISO-2022-JP"),
                     Reason::lrTooManyAttributes});
    // libxml2 switches to the declared encoding just after the name's closing quote.
    cases.push_back({"IBM037 after an ASCII declaration",
                     "<?xml version=\"1.0\" encoding=\"IBM037\"" + Encode("?>" + tag, "IBM037"),
                     Reason::lrTooManyAttributes});
    cases.push_back({"UTF-16LE with a byte order mark", "\xFF\xFE" + Utf16Le(tag), Reason::lrTooManyAttributes});
    cases.push_back({"UTF-16BE with a byte order mark", "\xFE\xFF" + Utf16Be(tag), Reason::lrTooManyAttributes});
    cases.push_back(
        {"UTF-16LE declared, without a mark", Utf16Le(Declaration("UTF-16") + tag), Reason::lrTooManyAttributes});
    cases.push_back(
        {"UTF-16BE declared, without a mark", Utf16Be(Declaration("UTF-16") + tag), Reason::lrTooManyAttributes});
    // The whole declaration is read: its encoding is found after 950 blanks, and one past the bound is refused.
    cases.push_back({"UTF-7 named after 950 blanks", Declaration("UTF-7", std::string(950, ' ')) + HiddenUtf7(tag),
                     Reason::lrTooManyAttributes});
    cases.push_back({"a declaration of 1,100 characters",
                     Declaration("UTF-7", std::string(1070, ' ')) + HiddenUtf7(tag), Reason::lrDeclarationTooLong});
    cases.push_back({"a declaration of 1,100 characters in UTF-16",
                     "\xFF\xFE" + Utf16Le(Declaration("UTF-16", std::string(1070, ' ')) + "<r/>"),
                     Reason::lrDeclarationTooLong});
    // Attribute lists add their defaults to every tag of the element, namespace declarations among them.
    cases.push_back({"an attribute list with defaults", "<!DOCTYPE r [<!ATTLIST r a0 CDATA \"1\" a1 CDATA \"1\">]><r/>",
                     Reason::lrAttributeLists});
    cases.push_back({"an attribute list of namespace defaults",
                     "<!DOCTYPE r [<!ATTLIST r xmlns:p CDATA #FIXED \"urn:p\">]><r/>", Reason::lrAttributeLists});
    cases.push_back({"an attribute list without defaults", "<!DOCTYPE r [<!ATTLIST r a CDATA #IMPLIED>]><r/>",
                     Reason::lrAttributeLists});
    cases.push_back({"an attribute list in UTF-16",
                     "\xFF\xFE" + Utf16Le("<!DOCTYPE r [<!ATTLIST r a CDATA \"1\">]><r/>"), Reason::lrAttributeLists});
    // What the program does not read at all.
    cases.push_back(
        {"EBCDIC by its first bytes", Encode(Declaration("IBM037") + "<r/>", "IBM037"), Reason::lrUnknownEncoding});
    cases.push_back({"UCS-4BE", Encode("<r/>", "UCS-4BE"), Reason::lrUnknownEncoding});
    cases.push_back({"UCS-4LE", Encode("<r/>", "UCS-4LE"), Reason::lrUnknownEncoding});
    cases.push_back({"UCS-4 in the order 2143", std::string("\0\0<\0\0\0r\0", 8), Reason::lrUnknownEncoding});
    cases.push_back({"UCS-4 in the order 3412", std::string("\0<\0\0\0r\0\0", 8), Reason::lrUnknownEncoding});
    cases.push_back({"a name no converter knows", Declaration("x-velmora-none") + "<r/>", Reason::lrUnknownEncoding});
    cases.push_back({"UTF-16 declared over single bytes", Declaration("UTF-16") + "<r/>", Reason::lrEncodingMismatch});
    cases.push_back({"ISO-8859-2 declared in UTF-16", "\xFF\xFE" + Utf16Le(Declaration("ISO-8859-2") + "<r/>"),
                     Reason::lrEncodingMismatch});
    cases.push_back(
        {"UTF-16BE declared in UTF-16LE", Utf16Le(Declaration("UTF-16BE") + "<r/>"), Reason::lrEncodingMismatch});
    cases.push_back(
        {"a byte windows-1250 does not have", Declaration("windows-1250") + "<r>\x98</r>", Reason::lrBadEncodingBytes});
    cases.push_back({"a Shift_JIS character cut off by the end", Declaration("Shift_JIS") + "<r/>\x81",
                     Reason::lrBadEncodingBytes});

    ScratchFolder scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool fromFile : {false, true})
        {
            SCOPED_TRACE(fromFile ? "from a file" : "from a text");
            CsXmlDocPtr doc;
            EXPECT_EQ(0, LoadBytes(doc, c.bytes, fromFile, scratch));
            const CsList<CsXmlSchemaValidationException> errors = doc->GetLastValidationExceptions();
            ASSERT_EQ(1, errors.GetCount());
            EXPECT_EQ(c.reason, errors[0].m_iReason) << errors[0].m_strMessage.GetString();
        }
    }
}

// Documents in the encodings the program reads, with bytes that mean markup in ASCII inside their characters where
// the encoding has them: each loads, reads as xmllint reads it (their canonical forms agree), and keeps the encoding
// it names, as libxml2 does, for a save.
TEST(CsXmlDocEncodingTest, WhatLoadsReadsAsXmllintReadsIt)
{
    const std::string czech = "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88";
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    // A document whose name, attribute, comment and CDATA section hold the given characters.
    const auto document = [](const std::string& open, const std::string& close, const std::string& text)
    {
        return "<!DOCTYPE r" + open + "><r" + open + " a=\"" + close + open + "\" b='x&gt;y'><!-- " + open + close +
               " --><![CDATA[" + close + "]]]><e>" + text + "</e><?pi " + close + "?></r" + open + ">";
    };
    struct Case
    {
        std::string name;
        std::string encoding;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"UTF-8", "UTF-8", Declaration("UTF-8") + document(japanese, czech, czech)},
        {"UTF-8 with a byte order mark", "", "\xEF\xBB\xBF" + document(japanese, czech, czech)},
        {"UTF-16LE with a byte order mark", "UTF-16",
         "\xFF\xFE" + Utf16Le(Declaration("UTF-16") + document(japanese, czech, czech))},
        {"UTF-16BE with a byte order mark", "", "\xFE\xFF" + Utf16Be(document(japanese, czech, czech))},
        {"UTF-16LE without a mark", "UTF-16LE", Utf16Le(Declaration("UTF-16LE") + document(japanese, czech, czech))},
        {"windows-1250", "windows-1250", Declaration("windows-1250") + Encode(document("", czech, czech), "CP1250")},
        {"ISO-8859-2", "ISO-8859-2", Declaration("ISO-8859-2") + Encode(document("", czech, czech), "ISO-8859-2")},
        {"UTF-7", "UTF-7", Declaration("UTF-7") + HiddenUtf7(document(japanese, czech, czech))},
        {"ISO-2022-JP", "ISO-2022-JP",
         Declaration("ISO-2022-JP") + Encode(document(japanese, japanese, japanese), "ISO-2022-JP")},
        {"EUC-JP", "EUC-JP", Declaration("EUC-JP") + Encode(document(japanese, japanese, japanese), "EUC-JP")},
    };
    for (const char* encoding : {"Shift_JIS", "GBK", "GB18030", "Big5"})
    {
        const std::string open = CharEndingIn(encoding, '[');
        const std::string close = CharEndingIn(encoding, ']');
        cases.push_back({encoding, encoding, Declaration(encoding) + Encode(document(open, close, open), encoding)});
    }
    ScratchFolder scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write("doc.xml", c.bytes);
        CsXmlDocPtr doc;
        doc->SetXmlFilePath(CString(path.c_str()));
        ASSERT_EQ(1, doc->Load());
        const std::string expected = CommandOutput("xmllint --nonet --c14n '" + path + "'");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, Canonical(doc));
        const xmlDoc* tree = doc->GetUnderlyingDoc();
        EXPECT_EQ(c.encoding, tree->encoding != nullptr ? reinterpret_cast<const char*>(tree->encoding) : "");
    }
}

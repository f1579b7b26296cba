// SPDX-License-Identifier: MIT
#include "common/MimeTypeTable.h"

#include <gtest/gtest.h>

// Pins the size of the table that maps file extensions to media types, then checks sample rows and
// lookups that must miss. Lookup takes the extension in lower case without a dot, reports whether
// it was found, and hands the media type back through its second argument.
TEST(MimeTypeTableTest, HoldsOneEntryPerExtension)
{
    // 992 pairs, two extensions repeated.
    EXPECT_EQ(990, MimeTypeTable::GetCount());
}

TEST(MimeTypeTableTest, TellingRows)
{
    struct Case
    {
        const char* extension;
        const char* mediaType;
    };
    const Case cases[] = {
        {"ez", "application/andrew-inset"},
        {"ice", "x-conference/x-cooltalk"},
        {"isdoc", "text/isdoc"},
        {"isdocx", "text/isdocx"},
        {"xml", "application/xml"},
        {"xsl", "application/xml"},
        {"xslt", "application/xslt+xml"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"json", "application/json"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"p7s", "application/pkcs7-signature"},
        {"p7m", "application/pkcs7-mime"},
        {"p7c", "application/pkcs7-mime"},
        {"cer", "application/pkix-cert"},
        {"crt", "application/x-x509-ca-cert"},
        {"der", "application/x-x509-ca-cert"},
        {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"eml", "message/rfc822"},
        {"bin", "application/octet-stream"},
        // The first pair of a repeated extension wins.
        {"wmz", "application/x-ms-wmz"},
        {"sub", "image/vnd.dvb.subtitle"},
        {"stw", "application/vnd.sun.xml.writer.template"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extension);
        CString mediaType;
        // A fatal check, so an extension that is missing ends the test before its empty result is
        // compared.
        ASSERT_TRUE(MimeTypeTable::Lookup(c.extension, mediaType));
        EXPECT_STREQ(c.mediaType, mediaType.GetString());
    }
}

TEST(MimeTypeTableTest, MissesLeaveTheResultAlone)
{
    // "ISDOC" and "Pdf" miss by case alone, since isdoc and pdf are in the table, and ".pdf"
    // misses because of its dot. The empty extension is an ordinary miss.
    for (const char* extension : {"ISDOC", "Pdf", "xsd", "gz", "", ".pdf"})
    {
        SCOPED_TRACE(extension);
        // Filled beforehand to show that a miss writes nothing, so a caller may set a default
        // before the lookup.
        CString mediaType("unchanged");
        EXPECT_FALSE(MimeTypeTable::Lookup(extension, mediaType));
        EXPECT_STREQ("unchanged", mediaType.GetString());
    }
}

// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsUrl.h"

#include <gtest/gtest.h>

// Checks CsUrl by tables: percent encoding here, and in the next test the split of an address into
// server, port and object. Rows of the first table run through Encode and back through Decode, so
// the two must be exact inverses there. The second table feeds Decode alone, mostly with
// incomplete or unusual escapes, and invalid ones have to come out unchanged.
TEST(CsUrlTest, EncodeAndDecodeTables)
{
    struct Case
    {
        const char* name;
        const char* plain;
        const char* encoded;
    };
    const Case encodeCases[] = {
        {"blank and percent", "a b%", "a%20b%25"},
        {"unreserved marks pass", "-_.!*'()$,", "-_.!*'()$,"},
        {"tab", "\t", "%09"},
        {"byte above 126", "\xE9", "%E9"},
        {"UTF-8 bytes one by one", "\xC4\x8D", "%C4%8D"},
        {"reserved set", "<>\"#{}|\\^~[]`;/?:@=&+", "%3C%3E%22%23%7B%7D%7C%5C%5E%7E%5B%5D%60%3B%2F%3F%3A%40%3D%26%2B"},
    };
    for (const Case& c : encodeCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.encoded, CsUrl::Encode(c.plain).GetString());
        EXPECT_STREQ(c.plain, CsUrl::Decode(c.encoded).GetString());
    }

    // In "%%41" the first percent is followed by "%4", which is not hexadecimal, so it stays and
    // the %41 after it still becomes A.
    const Case decodeCases[] = {
        {"blank", "a b", "a%20b"},
        {"one digit stays", "%4", "%4"},
        {"not hexadecimal stays", "%zz1", "%zz1"},
        {"percent before an escape", "%A", "%%41"},
        {"lower-case digits", "J", "%4a"},
        {"percent at the end", "ab%", "ab%"},
    };
    for (const Case& c : decodeCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.plain, CsUrl::Decode(c.encoded).GetString());
    }

    EXPECT_STREQ("file:///Doc%20s/a.xml", CsUrl::PathToFileUrl("/Doc s/a.xml").GetString());
    EXPECT_STREQ("", CsUrl::PathToFileUrl("").GetString());
}

TEST(CsUrlTest, ParseKeepsTheServiceTable)
{
    struct Case
    {
        const char* url;
        BOOL valid;
        BOOL https;
        int port;
        const char* server;
        const char* object;
        const char* serverUrl;
    };
    // Port 443 is left out of the server URL for https but kept for http, and ftp and gopher show
    // even their usual ports. An empty path becomes "/", and user@ is dropped from the server.
    const Case cases[] = {
        {"https://example.org:443/a?b=1", TRUE, TRUE, 443, "example.org", "/a?b=1", "https://example.org"},
        {"https://example.org:8443/", TRUE, TRUE, 8443, "example.org", "/", "https://example.org:8443"},
        {"http://example.org:443", TRUE, FALSE, 443, "example.org", "/", "http://example.org:443"},
        {"HTTP://example.org", TRUE, FALSE, 80, "example.org", "/", "http://example.org"},
        {"ftp://user@files.example.org/pub", TRUE, FALSE, 21, "files.example.org", "/pub",
         "ftp://files.example.org:21"},
        {"gopher://g.example.org", TRUE, FALSE, 70, "g.example.org", "/", "gopher://g.example.org:70"},
        {"unknown://example.org", FALSE, FALSE, 0, "", "", ""},
        {"https:///path", FALSE, TRUE, 443, "", "/path", nullptr},
        {"https://example.org:99999/", FALSE, TRUE, 443, nullptr, nullptr, nullptr},
        {"no scheme", FALSE, FALSE, 0, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        CsUrl url(c.url);
        EXPECT_EQ(c.valid, url.IsValid());
        EXPECT_EQ(c.https, url.IsHttps());
        // The remaining columns of an invalid row are not compared, which is why some hold null.
        if (c.valid)
        {
            EXPECT_EQ(c.port, url.GetPort());
            EXPECT_STREQ(c.server, url.GetServer().GetString());
            EXPECT_STREQ(c.object, url.GetObject().GetString());
            EXPECT_STREQ(c.serverUrl, url.GetServerUrl().GetString());
        }
    }
}

// SPDX-License-Identifier: MIT
#include "viewer/app/CsPageScheme.h"

#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsWebView.h"

#include <gtest/gtest.h>

// Each pair is checked in both directions, so escaping must undo exactly: the space becomes %20,
// "č" its two UTF-8 bytes %C4%8D and "#" %23, while the slashes stay as they are.
TEST(CsPageSchemeTest, AddressesAndFilesMapBothWays)
{
    const struct
    {
        const char* path;
        const char* url;
    } cases[] = {
        {"/tmp/velmora-ab/page-1.html", "velmora-page:///tmp/velmora-ab/page-1.html"},
        {"/tmp/a b/faktura č.1#2.html", "velmora-page:///tmp/a%20b/faktura%20%C4%8D.1%232.html"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.url, CsPageScheme::UrlOfPath(c.path).GetString()) << c.path;
        EXPECT_STREQ(c.path, CsPageScheme::PathOfUrl(c.url).GetString()) << c.url;
    }
    // A path that is not absolute has no address and gives an empty string.
    EXPECT_TRUE(CsPageScheme::UrlOfPath("page.html").IsEmpty());
    // "velmora-pages" begins with the scheme's own name, so comparing that name alone, without
    // what follows it, would wrongly accept it.
    for (const char* other : {"file:///tmp/page.html", "velmora-pages:///tmp/page.html", "about:blank", ""})
    {
        EXPECT_TRUE(CsPageScheme::PathOfUrl(other).IsEmpty()) << other;
    }
}

TEST(CsPageSchemeTest, TheBrowserGoesOnlyToPagesOfThePrivateFolder)
{
    const CString folder = CsTempFolder::GetPath();
    ASSERT_FALSE(folder.IsEmpty());
    const CString page = folder + "/page-x.html";
    // The address with "/../" starts with the folder's path yet leads out of it, so a plain prefix
    // comparison is not enough. The folder itself is refused too.
    const struct
    {
        CString url;
        BOOL allowed;
    } cases[] = {
        {CsPageScheme::UrlOfPath(page), TRUE},
        {"file://" + page, TRUE},
        {"about:blank", TRUE},
        {CsPageScheme::UrlOfPath("/etc/passwd"), FALSE},
        {CString(CsPageScheme::Name) + "://" + folder + "/../etc/passwd", FALSE},
        {CString(CsPageScheme::Name) + "://" + folder, FALSE},
        {"https://example.com/" + page, FALSE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.allowed, CsWebView::IsAllowedAddress(c.url)) << c.url.GetString();
    }
}

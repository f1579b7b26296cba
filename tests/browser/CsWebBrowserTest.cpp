// SPDX-License-Identifier: MIT
// Browser window behaviour that needs no display: address normalisation, the user data folder and the runtime
// location helpers.
#include "browser/CsWebBrowser.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

// These tests call static functions of CsWebBrowser, so no browser object is built. The address
// table reaches NormalizeUrl through CsWebBrowserTestAccess, which only forwards; the other tests
// call the class directly. The folder test sets environment variables before each call, and the
// last test compares the reported install path with the files found there.
class CsWebBrowserTestAccess
{
public:
    static CString NormalizeUrl(const CString& url) { return CsWebBrowser::NormalizeUrl(url); }
};

TEST(CsWebBrowserTest, NormalizeUrl)
{
    struct Case
    {
        const char* name;
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"absolute path", "/home/jana/faktura.html", "file:///home/jana/faktura.html"},
        {"absolute path with Czech name", "/tmp/účet č. 1.html", "file:///tmp/účet č. 1.html"},
        {"host and path", "www.isdoc.cz/dokumenty", "http://www.isdoc.cz/dokumenty"},
        {"https address", "https://www.isdoc.cz/", "https://www.isdoc.cz/"},
        {"file address", "file:///tmp/a.html", "file:///tmp/a.html"},
        {"scheme inside the text", "example.com/go?to=http://x", "example.com/go?to=http://x"},
        {"one character", "a", "http://a"},
        {"relative path", "dir/page.html", "http://dir/page.html"},
        {"drive path is not a path here", "C:\\dir\\page.html", "http://C:\\dir\\page.html"},
        {"blank page", "about:blank", "about:blank"},
        {"empty", "", "http://"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(CsWebBrowserTestAccess::NormalizeUrl(c.url).GetString(), c.expected);
    }
}

TEST(CsWebBrowserTest, UserDataFolderFollowsXdgDataHome)
{
    {
        // The trailing slash must not be doubled when the folder name is joined on.
        const ScopedEnv data("XDG_DATA_HOME", "/srv/data/");
        EXPECT_STREQ(CsWebBrowser::GetUserDataFolder().GetString(), "/srv/data/QvnWebView2");
    }
    {
        // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
        const ScopedEnv data("XDG_DATA_HOME", "relative/data");
        const ScopedEnv home("HOME", "/home/jana");
        EXPECT_STREQ(CsWebBrowser::GetUserDataFolder().GetString(), "/home/jana/.local/share/QvnWebView2");
    }
    {
        const ScopedEnv data("XDG_DATA_HOME", nullptr);
        // A different home from the block above shows that the folder is worked out again at each
        // call.
        const ScopedEnv home("HOME", "/home/petr");
        EXPECT_STREQ(CsWebBrowser::GetUserDataFolder().GetString(), "/home/petr/.local/share/QvnWebView2");
    }
}

TEST(CsWebBrowserTest, RuntimeLocationIsTheLoadedWebKitLibrary)
{
    // "major.minor.micro", three decimal numbers.
    const std::string version = CsWebBrowser::GetWebView2Version().GetString();
    // Counts dots, not numbers: "1.2.3" gives 2.
    int parts = 0;
    for (std::size_t i = 0; i < version.size(); ++i)
    {
        // The cast matters because isdigit is undefined for negative char values. A dot in first
        // place is refused.
        ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(version[i])) || (version[i] == '.' && i > 0)) << version;
        parts += version[i] == '.' ? 1 : 0;
    }
    EXPECT_EQ(parts, 2) << version;

    const std::string path = CsWebBrowser::GetInstallPath().GetString();
    // Stops here on an empty path, since directory_iterator would throw on it.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, std::string(CsWebBrowser::GetInstallPathFromRegistry().GetString()));
    bool hasLibrary = false;
    for (const auto& entry : std::filesystem::directory_iterator(path))
    {
        // A prefix match, so a name with a version after ".so" counts too.
        hasLibrary = hasLibrary || entry.path().filename().string().starts_with("libwebkit2gtk-4.0.so");
    }
    EXPECT_TRUE(hasLibrary) << path;
    // Only a non-empty answer is required; it need not equal the path above.
    EXPECT_FALSE(CsWebBrowser::GetInstallPathFromDisk().IsEmpty());
}

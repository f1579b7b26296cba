// SPDX-License-Identifier: MIT
#include "viewer/app/CsLaunchEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
std::optional<std::string> Get(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Set(const char* name, const std::optional<std::string>& value)
{
    if (value)
    {
        setenv(name, value->c_str(), 1);
    }
    else
    {
        unsetenv(name);
    }
}
} // namespace

TEST(CsLaunchEnvironmentTest, TheViewerGetsHugePagesAndGivesTheUsersSettingBack)
{
    using namespace CsLaunchEnvironment;
    const auto before = Get(Tunables);
    struct Case
    {
        std::optional<std::string> own;
        std::string forViewer;
    };
    const Case cases[] = {
        {std::nullopt, "glibc.malloc.hugetlb=1"},
        {std::string(), "glibc.malloc.hugetlb=1"},
        {std::string("glibc.malloc.tcache_count=0"), "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        // The user's own choice about huge pages stands.
        {std::string("glibc.malloc.hugetlb=0"), "glibc.malloc.hugetlb=0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.own.value_or("(unset)"));
        Set(Tunables, c.own);
        PrepareForViewer();
        EXPECT_EQ(c.forViewer, Get(Tunables).value_or("(unset)"));
        RestoreUserSetting();
        EXPECT_EQ(c.own, Get(Tunables));
        EXPECT_FALSE(Get(Saved).has_value());
    }
    // A viewer started without the launcher leaves the setting as it found it.
    Set(Tunables, std::string("glibc.malloc.hugetlb=1"));
    RestoreUserSetting();
    EXPECT_EQ("glibc.malloc.hugetlb=1", Get(Tunables).value_or("(unset)"));
    Set(Tunables, before);
}

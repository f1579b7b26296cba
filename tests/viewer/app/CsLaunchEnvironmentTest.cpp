// SPDX-License-Identifier: MIT
#include "viewer/app/CsLaunchEnvironment.h"

#include <gtest/gtest.h>
#include <signal.h>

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

namespace
{
bool Blocked(int signal)
{
    sigset_t mask;
    sigemptyset(&mask);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}
} // namespace

// The launcher holds the signals that end the program blocked across its exec, and the viewer lets through exactly
// those it held: a signal the user's own mask blocked stays blocked, and a viewer started without the launcher
// changes nothing.
TEST(CsLaunchEnvironmentTest, TheViewerLetsThroughTheSignalsTheLauncherHeld)
{
    using namespace CsLaunchEnvironment;
    sigset_t before;
    sigemptyset(&before);
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, SIGINT);
    pthread_sigmask(SIG_SETMASK, &own, nullptr);

    HoldEndingSignals();
    EXPECT_TRUE(Blocked(SIGTERM) && Blocked(SIGINT) && Blocked(SIGHUP));
    RestoreUserSetting();
    EXPECT_FALSE(Get(HeldSignals).has_value());
    ReleaseHeldSignals();
    EXPECT_FALSE(Blocked(SIGTERM));
    EXPECT_FALSE(Blocked(SIGHUP));
    EXPECT_TRUE(Blocked(SIGINT));

    // Without the launcher: nothing is let through, whatever is blocked.
    pthread_sigmask(SIG_BLOCK, &own, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    RestoreUserSetting();
    ReleaseHeldSignals();
    EXPECT_TRUE(Blocked(SIGTERM));
    // Nor a signal the launcher never holds, whatever the variable names.
    sigset_t other;
    sigemptyset(&other);
    sigaddset(&other, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &other, nullptr);
    setenv(HeldSignals, std::to_string(SIGUSR1).c_str(), 1);
    RestoreUserSetting();
    ReleaseHeldSignals();
    EXPECT_TRUE(Blocked(SIGUSR1));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

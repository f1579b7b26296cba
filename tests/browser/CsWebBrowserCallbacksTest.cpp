// SPDX-License-Identifier: MIT
#include "browser/CsWebBrowserCallbacks.h"

#include <gtest/gtest.h>

TEST(CsWebBrowserCallbacksTest, LookupInsertsAnEmptyEntry)
{
    CsWebBrowserCallbacks callbacks;
    EXPECT_FALSE(callbacks.Contains(3));
    EXPECT_FALSE(callbacks.Get(3));
    EXPECT_TRUE(callbacks.Contains(3));
    EXPECT_EQ(callbacks.GetCount(), 1u);
}

TEST(CsWebBrowserCallbacksTest, SetReplacesAndHandsOutIndependentCopies)
{
    CsWebBrowserCallbacks callbacks;
    int first = 0;
    int second = 0;
    callbacks.Set(1, [&first] { ++first; });
    const auto queued = callbacks.Get(1);

    // Replacing the entry (also with an empty callable) leaves a copy that is already queued as it was.
    callbacks.Set(1, [&second] { ++second; });
    queued();
    callbacks.Get(1)();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    callbacks.Set(1, nullptr);
    EXPECT_TRUE(callbacks.Contains(1));
    EXPECT_FALSE(callbacks.Get(1));
    EXPECT_EQ(callbacks.GetCount(), 1u);
}

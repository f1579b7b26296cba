// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsWorkThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

// Every job is run once however many threads take them; a run of work that throws (on the calling thread or on
// another) reaches the caller once every thread has been joined, instead of ending the process, and no job is run
// twice (those the failed run would have taken are left to the others, if there are any).
TEST(CsWorkThreadsTest, EveryJobRunsOnceAndAFailureReachesTheCaller)
{
    constexpr std::size_t Jobs = 64;
    for (const std::size_t failing : {std::size_t(0), std::size_t(17), Jobs - 1, Jobs})
    {
        SCOPED_TRACE(failing);
        std::atomic<std::size_t> next{0};
        std::vector<std::atomic<int>> runs(Jobs);
        const auto work = [&]
        {
            for (std::size_t job = next++; job < Jobs; job = next++)
            {
                ++runs[job];
                if (job == failing)
                {
                    throw std::bad_alloc();
                }
            }
        };
        if (failing < Jobs)
        {
            EXPECT_THROW(detail::RunOnWorkThreads(Jobs, work), std::bad_alloc);
        }
        else
        {
            EXPECT_NO_THROW(detail::RunOnWorkThreads(Jobs, work));
        }
        for (std::size_t job = 0; job < Jobs; ++job)
        {
            if (failing == Jobs || job == failing)
            {
                EXPECT_EQ(1, runs[job].load()) << job;
            }
            else
            {
                EXPECT_LE(runs[job].load(), 1) << job;
            }
        }
    }
}

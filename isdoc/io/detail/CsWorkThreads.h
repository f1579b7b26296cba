// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace detail
{
// Runs work on the calling thread and on up to three more, no more than the cores nor the jobs: each run of work
// takes jobs from a counter the caller shares among them until none is left. A thread the system refuses only makes
// the whole take longer, never changes what it finds.
template <typename Work> void RunOnWorkThreads(std::size_t jobs, const Work& work)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({jobs, cores, 4});
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < wanted; ++i)
    {
        try
        {
            threads.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    work();
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}
} // namespace detail

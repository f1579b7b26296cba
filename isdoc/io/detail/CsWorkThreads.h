// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace detail
{
// Runs work on the calling thread and on up to three more, no more than the cores nor the jobs: each run of work
// takes jobs from a counter the caller shares among them until none is left. A thread the system refuses only makes
// the whole take longer, never changes what it finds. Every thread is joined before this returns; the first exception
// a run of work lets out (memory running short, say) is thrown again to the caller once all have ended.
template <typename Work> void RunOnWorkThreads(std::size_t jobs, const Work& work)
{
    std::mutex mutex;
    std::exception_ptr failure;
    const auto run = [&]
    {
        try
        {
            work();
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
            {
                failure = std::current_exception();
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({jobs, cores, 4});
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < wanted; ++i)
    {
        try
        {
            threads.emplace_back(run);
        }
        catch (...)
        {
            break;
        }
    }
    run();
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    if (failure)
    {
        std::rethrow_exception(failure);
    }
}
} // namespace detail

// SPDX-License-Identifier: MIT
#include "viewer/app/CsOpenTrace.h"

#include "viewer/app/CsEndSignals.h"
#include "xml/CsReadingStop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace
{
struct CsTraceSettings
{
    bool bOn = false;
    // The step a test stalls at, and the one it holds at until the end; empty for none.
    std::string strStall;
    std::string strHold;
};

const CsTraceSettings& Settings()
{
    static const CsTraceSettings settings = []
    {
        CsTraceSettings read;
        const char* on = std::getenv(CsOpenTrace::Variable);
        read.bOn = on != nullptr && *on != '\0';
        const char* stall = std::getenv(CsOpenTrace::StallVariable);
        read.strStall = stall != nullptr ? stall : "";
        const char* hold = std::getenv(CsOpenTrace::HoldVariable);
        read.strHold = hold != nullptr ? hold : "";
        return read;
    }();
    return settings;
}

std::function<void(const char*)>& Observer()
{
    static std::function<void(const char*)> observer;
    return observer;
}

// The workers' observer, shared under a lock with the one who sets it: a worker calls its own copy, outside the lock,
// so that one held in it holds no other worker and no one who clears it.
struct CsWorkerObserver
{
    std::mutex lock;
    std::shared_ptr<const std::function<void(const char*)>> pObserver;
};

CsWorkerObserver& WorkerObserver()
{
    static auto* observer = new CsWorkerObserver();
    return *observer;
}

// Orders the changes of InOrder with the steps of MarkFromWorkerIf.
std::mutex& OrderLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

void StallAt(const char* step)
{
    if (!CsOpenTrace::IsOn())
    {
        return;
    }
    const bool stall = Settings().strStall == step;
    const bool hold = Settings().strHold == step;
    if (!stall && !hold)
    {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until && !CsReadingStop::IsCurrentRequested() &&
           !(hold && CsEndSignals::IsEnding()))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The step's line, and the stall a test asked for at it.
void WriteStep(const char* step, bool stall = true)
{
    if (!CsOpenTrace::IsOn())
    {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // One write per line, so that lines of other threads or libraries do not cut into it.
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s%lld.%06ld %s\n", CsOpenTrace::Prefix,
                                     static_cast<long long>(now.tv_sec), now.tv_nsec / 1000, step);
    if (length > 0)
    {
        std::fwrite(line, 1, static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1, stderr);
        std::fflush(stderr);
    }
    if (stall)
    {
        StallAt(step);
    }
}

std::shared_ptr<const std::function<void(const char*)>> TakeWorkerObserver()
{
    CsWorkerObserver& shared = WorkerObserver();
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.pObserver;
}
} // namespace

void CsOpenTrace::ReadEnvironment()
{
    Settings();
}

bool CsOpenTrace::IsOn()
{
    return Settings().bOn;
}

void CsOpenTrace::SetObserver(std::function<void(const char* step)> observer)
{
    Observer() = std::move(observer);
}

void CsOpenTrace::Mark(const char* step)
{
    if (Observer())
    {
        Observer()(step);
    }
    WriteStep(step);
}

void CsOpenTrace::SetWorkerObserver(std::function<void(const char* step)> observer)
{
    CsWorkerObserver& shared = WorkerObserver();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.pObserver =
        observer ? std::make_shared<const std::function<void(const char*)>>(std::move(observer)) : nullptr;
}

void CsOpenTrace::InOrder(const std::function<void()>& change)
{
    std::lock_guard<std::mutex> guard(OrderLock());
    change();
}

bool CsOpenTrace::MarkFromWorkerIf(const char* step, const std::function<bool()>& still)
{
    {
        std::lock_guard<std::mutex> guard(OrderLock());
        if (!still())
        {
            return false;
        }
        WriteStep(step, false);
    }
    // The observer may hold the worker, and the stall keeps it: neither under the lock.
    if (const auto observer = TakeWorkerObserver())
    {
        (*observer)(step);
    }
    StallAt(step);
    return true;
}

void CsOpenTrace::MarkFromWorker(const char* step)
{
    if (const auto observer = TakeWorkerObserver())
    {
        (*observer)(step);
    }
    WriteStep(step);
}

// SPDX-License-Identifier: MIT
#include "viewer/app/CsOpenTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <utility>

namespace
{
struct CsTraceSettings
{
    bool bOn = false;
    // The step a test stalls at; empty for none.
    std::string strStall;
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
        return read;
    }();
    return settings;
}

std::function<void(const char*)>& Observer()
{
    static std::function<void(const char*)> observer;
    return observer;
}

// The step's line, and the stall a test asked for at it.
void WriteStep(const char* step)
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
    const std::string& stall = Settings().strStall;
    if (!stall.empty() && stall == step)
    {
        std::this_thread::sleep_for(std::chrono::minutes(1));
    }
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

void CsOpenTrace::MarkFromWorker(const char* step)
{
    WriteStep(step);
}

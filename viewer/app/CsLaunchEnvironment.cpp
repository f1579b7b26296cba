// SPDX-License-Identifier: MIT
#include "viewer/app/CsLaunchEnvironment.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace CsLaunchEnvironment
{
namespace
{
// The signals the viewer's handler takes (CsEndSignals).
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signals RestoreUserSetting found held, for ReleaseHeldSignals.
sigset_t g_held;
// Set once g_held contains a signal, and cleared when ReleaseHeldSignals lets them through.
bool g_bHeld = false;
} // namespace

// glibc reads its tunables at program start, so the change reaches only a program started
// afterwards with this environment. A hugetlb choice of the user's own is left alone, and nothing
// is saved then.
void PrepareForViewer()
{
    const char* own = std::getenv(Tunables);
    if (own != nullptr && std::strstr(own, "glibc.malloc.hugetlb") != nullptr)
    {
        return;
    }
    // "=" before the value tells a variable that was set, even to nothing, from one that was not
    // ("-"). For "a=1" this saves "=a=1".
    const std::string saved = own != nullptr ? std::string("=") + own : std::string("-");
    const std::string tunables = own != nullptr && *own != '\0' ? std::string(own) + ":" + HugePages : HugePages;
    setenv(Saved, saved.c_str(), 1);
    setenv(Tunables, tunables.c_str(), 1);
}

void HoldEndingSignals()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0)
    {
        return;
    }
    sigset_t hold;
    sigemptyset(&hold);
    std::string names;
    for (const int signal : EndingSignals)
    {
        // A signal that was already blocked is not listed, so ReleaseHeldSignals leaves it blocked
        // as it was.
        if (sigismember(&blocked, signal) == 0)
        {
            sigaddset(&hold, signal);
            names += (names.empty() ? "" : ",") + std::to_string(signal);
        }
    }
    // The mask survives exec, so the started program begins with these signals held; the variable
    // tells it which. On Linux, with none blocked before, it reads "15,2,1".
    if (sigprocmask(SIG_BLOCK, &hold, nullptr) == 0)
    {
        setenv(HeldSignals, names.c_str(), 1);
    }
}

// Undoes both changes to the environment, so that programs started later do not inherit them. The
// signals stay blocked until ReleaseHeldSignals.
void RestoreUserSetting()
{
    if (const char* held = std::getenv(HeldSignals))
    {
        sigemptyset(&g_held);
        for (const char* name = held; *name != '\0';)
        {
            char* end = nullptr;
            const long signal = std::strtol(name, &end, 10);
            if (end == name)
            {
                // No number was read, so the loop would never move on.
                break;
            }
            // Only the signals the launcher holds are let through again, whatever the variable says.
            for (const int ending : EndingSignals)
            {
                if (signal == ending)
                {
                    sigaddset(&g_held, ending);
                    g_bHeld = true;
                }
            }
            name = *end == ',' ? end + 1 : end;
        }
        unsetenv(HeldSignals);
    }
    const char* saved = std::getenv(Saved);
    if (saved == nullptr)
    {
        return;
    }
    if (saved[0] == '=')
    {
        setenv(Tunables, saved + 1, 1);
    }
    else
    {
        unsetenv(Tunables);
    }
    // Removed last, because saved points into this variable's value.
    unsetenv(Saved);
}

// A signal that arrived while held is delivered as soon as it is unblocked, so its handler must be
// in place before this call. Only the calling thread's mask changes, and a second call does
// nothing.
void ReleaseHeldSignals()
{
    if (g_bHeld)
    {
        g_bHeld = false;
        pthread_sigmask(SIG_UNBLOCK, &g_held, nullptr);
    }
}
} // namespace CsLaunchEnvironment

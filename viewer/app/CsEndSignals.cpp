// SPDX-License-Identifier: MIT
#include "viewer/app/CsEndSignals.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace
{
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Deeper folders than this are left for the next run's sweep: the private folder holds pages and attachment copies
// a level or two down, and the removal keeps one buffer per level on the stack.
constexpr int MaxFolderDepth = 16;

// All of this is plain data or constant-initialised: the watchdog may still run while the process's static objects
// are being destroyed.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_bInstalled{false};
std::mutex g_receiverLock;
CsEndSignals::Receiver g_pReceiver = nullptr;
// Whether a receiver is still to come: from the installation until the first receiver is set. Once it has been
// withdrawn the application has exited, and a signal ends the process at once.
bool g_bReceiverToCome = false;
std::atomic<bool> g_bEnding{false};
std::mutex g_folderLock;
char g_folder[PATH_MAX] = {};
std::atomic<unsigned> g_iBeats{0};
std::atomic<bool> g_bExitBegun{false};
// Whether the window thread has entered its main loop: before, it is starting, and only the limit ends it.
std::atomic<bool> g_bLoopEntered{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler sets a flag");
// The thread that set the receiver, which the request is handed to, and its CPU clock. Only that thread's own
// progress counts: the process's helpers (GLib's, WebKit's, the page workers) work now and then whatever the window
// thread does.
std::atomic<pthread_t> g_windowThread{};
std::atomic<bool> g_bWindowThreadKnown{false};
std::atomic<clockid_t> g_windowClock{CLOCK_THREAD_CPUTIME_ID};
// CPU time the window thread must have spent over a grace to count as working: blocked for good, or asleep, it
// spends none.
constexpr long long WorkingMilliseconds = 10;
// How often the watchdog looks whether a receiver has been set, for a signal that came before it.
constexpr int ReceiverLookMilliseconds = 10;

// The calling thread becomes the one whose signs of life are watched.
void WatchThisThread()
{
    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    if (pthread_getcpuclockid(pthread_self(), &clock) == 0)
    {
        g_windowClock.store(clock);
    }
    g_windowThread.store(pthread_self());
    g_bWindowThreadKnown.store(true);
}

void OnSignal(int signal)
{
    const int saved = errno;
    // Seen at once by the thread the signal came to, before the watchdog has read it: a signal held since the start
    // comes to the thread that lets it through (ReleaseHeldSignals), which then gives its start-up up.
    g_bEnding.store(true);
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The write end does not block: a pipe filled by a storm of signals loses nothing the watchdog needs.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The clock's reading in milliseconds: CLOCK_MONOTONIC for the time passed, a thread's CPU clock for the CPU time it
// has spent; 0 when the clock cannot be read (the thread has gone).
long long Milliseconds(clockid_t clock)
{
    timespec reading{};
    if (clock_gettime(clock, &reading) != 0)
    {
        return 0;
    }
    return static_cast<long long>(reading.tv_sec) * 1000 + reading.tv_nsec / 1000000;
}

void Pause(int milliseconds)
{
    timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, &rest) == EINTR)
    {
    }
}

// Removes what the open folder holds, without allocating: getdents64 into a buffer on the stack. Entries removed
// while a listing is read may shift the ones after them, so the listing is read again until a pass removes nothing.
void RemoveEntries(int folder, int depth)
{
    for (int pass = 0; pass < 64; ++pass)
    {
        bool removed = false;
        lseek(folder, 0, SEEK_SET);
        alignas(dirent64) char buffer[4096];
        for (;;)
        {
            const ssize_t length = getdents64(folder, buffer, sizeof buffer);
            if (length <= 0)
            {
                break;
            }
            for (ssize_t offset = 0; offset < length;)
            {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                {
                    continue;
                }
                if (unlinkat(folder, name, 0) == 0)
                {
                    removed = true;
                    continue;
                }
                if (depth >= MaxFolderDepth)
                {
                    continue;
                }
                const int sub = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0)
                {
                    RemoveEntries(sub, depth + 1);
                    close(sub);
                }
                removed = unlinkat(folder, name, AT_REMOVEDIR) == 0 || removed;
            }
        }
        if (!removed)
        {
            return;
        }
    }
}

// The window thread's signs of life since the last look: a beat, or CPU time of its own spent working.
class LifeSigns
{
public:
    LifeSigns() : m_iBeats(g_iBeats.load()), m_iWork(Milliseconds(g_windowClock.load())) {}

    // Whether the thread showed one since the last look; the next look counts from now.
    bool Shown()
    {
        const unsigned beats = g_iBeats.load();
        const long long work = Milliseconds(g_windowClock.load());
        const bool shown = beats != m_iBeats || work - m_iWork >= WorkingMilliseconds;
        m_iBeats = beats;
        m_iWork = work;
        return shown;
    }

private:
    unsigned m_iBeats;
    long long m_iWork;
};

[[noreturn]] void Watch()
{
    unsigned char byte = 0;
    while (read(g_pipe[0], &byte, 1) != 1)
    {
    }
    const int signal = byte;
    const long long start = Milliseconds(CLOCK_MONOTONIC);
    const auto withinLimit = [start]
    { return Milliseconds(CLOCK_MONOTONIC) - start < CsEndSignals::LimitMilliseconds; };
    // From now on the window thread's waits for other threads' work give the work up.
    g_bEnding.store(true);
    // A signal during the start-up, before the application has set its receiver, is kept for it: the window thread
    // loads and starts the toolkit, which a busy machine may make take many seconds, and whose end would otherwise
    // leave nothing but 128 + the signal. Unless the start-up gives itself up meanwhile and exits (ExitBegun), only
    // the limit ends the wait.
    bool asked = false;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(g_receiverLock);
            if (g_pReceiver != nullptr)
            {
                g_pReceiver(signal);
                asked = true;
                break;
            }
            if (!g_bReceiverToCome)
            {
                break;
            }
        }
        if (g_bExitBegun.load() || !withinLimit())
        {
            break;
        }
        Pause(ReceiverLookMilliseconds);
    }
    if (asked || g_bExitBegun.load())
    {
        // The normal exit ends the process meanwhile, this thread with it. Time alone says nothing here: on a busy
        // machine showing or closing a file chooser can take seconds. A lack of the window thread's own progress
        // does, once the thread has entered its main loop: a window thread that turns no loop and spends no CPU
        // time for a whole grace after that is blocked and not coming back, however busy the rest of the process
        // is. Before that it is still starting (the toolkit, the windows, the file named at the start), and may wait
        // for the display or the disk on a busy machine: only the limit ends it. Its waits for other threads' work
        // have ended with the signal (AwaitUnlessEnding).
        LifeSigns running;
        bool judged = g_bLoopEntered.load();
        while (withinLimit())
        {
            Pause(CsEndSignals::GraceMilliseconds);
            const bool shown = running.Shown();
            if (judged && !shown && !g_bExitBegun.load())
            {
                break;
            }
            judged = g_bLoopEntered.load();
        }
    }
    {
        // A window thread stuck while it holds this lock (it only copies a path under it) is not waited for.
        std::unique_lock<std::mutex> lock(g_folderLock, std::try_to_lock);
        if (g_folder[0] != '\0')
        {
            CsEndSignals::RemoveFolderTree(g_folder);
        }
    }
    _exit(128 + signal);
}
} // namespace

void CsEndSignals::Install()
{
    if (g_bInstalled.exchange(true))
    {
        return;
    }
    if (pipe2(g_pipe, O_CLOEXEC) != 0)
    {
        return;
    }
    fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(g_receiverLock);
        g_bReceiverToCome = true;
        WatchThisThread();
    }
    std::thread(Watch).detach();
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
    {
        sigaction(signal, &action, nullptr);
    }
}

void CsEndSignals::SetReceiver(Receiver receiver)
{
    std::lock_guard<std::mutex> lock(g_receiverLock);
    g_pReceiver = receiver;
    g_bReceiverToCome = false;
    if (receiver == nullptr)
    {
        g_bExitBegun.store(true);
        return;
    }
    WatchThisThread();
}

bool CsEndSignals::IsEnding()
{
    return g_bEnding.load();
}

void CsEndSignals::Beat()
{
    // A beat from any other thread says nothing about the window thread.
    if (g_bWindowThreadKnown.load() && pthread_equal(g_windowThread.load(), pthread_self()) != 0)
    {
        g_iBeats.fetch_add(1, std::memory_order_relaxed);
    }
}

void CsEndSignals::ExitBegun()
{
    g_bExitBegun.store(true);
}

void CsEndSignals::LoopEntered()
{
    if (g_bWindowThreadKnown.load() && pthread_equal(g_windowThread.load(), pthread_self()) != 0)
    {
        g_bLoopEntered.store(true);
    }
}

void CsEndSignals::SetPrivateFolder(const char* path)
{
    std::lock_guard<std::mutex> lock(g_folderLock);
    const std::size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length == 0 || length >= sizeof g_folder)
    {
        g_folder[0] = '\0';
        return;
    }
    std::memcpy(g_folder, path, length + 1);
}

bool CsEndSignals::RemoveFolderTree(const char* path)
{
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
    {
        return errno == ENOENT;
    }
    RemoveEntries(folder, 0);
    close(folder);
    return rmdir(path) == 0 || errno == ENOENT;
}

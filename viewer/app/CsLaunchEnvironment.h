// SPDX-License-Identifier: MIT
#pragma once

// The program users start (`velmora`) is a small launcher that runs the viewer beside it with the C library's
// allocator backing its heaps with transparent huge pages: reading a long invoice builds trees of hundreds of
// megabytes, and touched a small page at a time their memory costs a noticeable part of the opening. The setting is
// an environment variable read when a program starts, so the launcher sets it for the viewer, and the viewer gives
// the user's own setting back before it starts anything else (the browser's processes do not gain from it).
// The launcher also holds the signals that end the program (SIGTERM, SIGINT, SIGHUP) blocked across its exec: the
// viewer's libraries take a second or more to load (many more on a busy machine), and a signal before the viewer's
// handler is in place would end it at once, without its exit. The blocked signals go over the exec; one that comes
// meanwhile waits, and is delivered once the viewer has its handler and lets them through.
namespace CsLaunchEnvironment
{
constexpr const char* Tunables = "GLIBC_TUNABLES";
// The user's own setting while the launcher's is in force: "=" and the value, or "-" when there was none.
constexpr const char* Saved = "VELMORA_SAVED_TUNABLES";
constexpr const char* HugePages = "glibc.malloc.hugetlb=1";
// The numbers of the signals the launcher blocked, separated by ",": those the user's own mask had not blocked.
constexpr const char* HeldSignals = "VELMORA_HELD_SIGNALS";

// In the launcher: keeps the user's setting and adds huge pages to it, unless it already says how to use them.
void PrepareForViewer();
// In the launcher, first: blocks the signals that end the program and names those it blocked for the viewer.
void HoldEndingSignals();
// In the viewer, first, while it has one thread: puts the user's setting back and takes the names of the held
// signals (both variables go). Does nothing when the viewer was not started by the launcher.
void RestoreUserSetting();
// In the viewer, once its handler is in place: unblocks the signals the launcher held, on the calling thread; one
// that came meanwhile is handled before this returns. The user's own blocked signals stay blocked.
void ReleaseHeldSignals();
} // namespace CsLaunchEnvironment

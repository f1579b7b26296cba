// SPDX-License-Identifier: MIT
#pragma once

// The program users start (`velmora`) is a small launcher that runs the viewer beside it with the C library's
// allocator backing its heaps with transparent huge pages: reading a long invoice builds trees of hundreds of
// megabytes, and touched a small page at a time their memory costs a noticeable part of the opening. The setting is
// an environment variable read when a program starts, so the launcher sets it for the viewer, and the viewer gives
// the user's own setting back before it starts anything else (the browser's processes do not gain from it).
namespace CsLaunchEnvironment
{
constexpr const char* Tunables = "GLIBC_TUNABLES";
// The user's own setting while the launcher's is in force: "=" and the value, or "-" when there was none.
constexpr const char* Saved = "VELMORA_SAVED_TUNABLES";
constexpr const char* HugePages = "glibc.malloc.hugetlb=1";

// In the launcher: keeps the user's setting and adds huge pages to it, unless it already says how to use them.
void PrepareForViewer();
// In the viewer, first: puts the user's setting back. Does nothing when the viewer was not started by the launcher.
void RestoreUserSetting();
} // namespace CsLaunchEnvironment

// SPDX-License-Identifier: MIT
#pragma once

// Whether this build carries AddressSanitizer's leak check, and calls that pause it and take it up again on the
// calling thread: what is allocated between them is left out of the check at the exit. Without the check they do
// nothing.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LEAK_CHECKED 1
#endif
#endif
#ifdef VELMORA_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace CsLeakCheck
{
inline void Pause()
{
#ifdef VELMORA_LEAK_CHECKED
    __lsan_disable();
#endif
}

inline void Resume()
{
#ifdef VELMORA_LEAK_CHECKED
    __lsan_enable();
#endif
}

// The check of the exit, made now, for a process about to leave without its exit: what threads still running hold is
// found from their stacks and is no leak. A leak ends the process as at the exit.
inline void CheckNow()
{
#ifdef VELMORA_LEAK_CHECKED
    __lsan_do_leak_check();
#endif
}
} // namespace CsLeakCheck

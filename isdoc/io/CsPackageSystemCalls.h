// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

struct stat;

// How a package reading reaches the system: the open of its file and the size query, the positioned reads of the
// open file and the look-ups of its path. An empty member is the system's own call (open, fstat, pread, stat). Both follow the system's contract (-1 with errno set on
// a failure), so that a test can have the system refuse a read or a look-up, as a removed disk or a lost share does,
// on any file system. Called from the reading's worker threads as well: a given function must be safe to call
// concurrently.
struct CsPackageSystemCalls
{
    std::function<ssize_t(int fd, void* buffer, std::size_t size, off_t offset)> read;
    std::function<int(const char* path, struct stat* info)> stat;
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd, struct stat* info)> fstat;
    // Called by a write of an attachment that finds another write of the reading under way, just before it waits
    // for that one to end; empty: it only waits. A test sees through it that the writes take turns.
    std::function<void()> busy;
};

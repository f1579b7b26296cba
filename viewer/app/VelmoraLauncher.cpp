// SPDX-License-Identifier: MIT
// The program users start: runs the viewer beside it with the allocator's huge pages on and the signals that end it
// held until the viewer takes them (see CsLaunchEnvironment).
// It links none of the project's libraries (hence its own look at /proc/self/exe), so that it starts in a moment.
#include "viewer/app/CsLaunchEnvironment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int, char** argv)
{
    // Before anything else: from here until the viewer's handler is in place a signal waits for it.
    CsLaunchEnvironment::HoldEndingSignals();
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
    {
        std::fprintf(stderr, "velmora: the program's folder cannot be found\n");
        return 127;
    }
    path.resize(static_cast<std::size_t>(length));
    const std::string viewer = path.substr(0, path.rfind('/') + 1) + VELMORA_VIEWER_PROGRAM;
    CsLaunchEnvironment::PrepareForViewer();
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "velmora: %s cannot be started: %s\n", viewer.c_str(), std::strerror(errno));
    return 127;
}

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and starts the viewer with an optional ISDOC file.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"

if [ -x build/release/viewer/velmora ]; then
    exec build/release/viewer/velmora "$@"
fi
echo "The libraries are built in build/release; the viewer program is not part of the build yet."

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, then builds and runs every test twice: a RelWithDebInfo build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build in a folder of its own. GUI tests (label "gui")
# run under Xvfb in the first build only. Then every libFuzzer target runs for a short fixed time
# (VELMORA_FUZZ_SECONDS, default 60). Fails on any test failure, sanitizer report or fuzzing finding.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

jobs=$(nproc)
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
}

build build/release
ctest --test-dir build/release --output-on-failure -j"$jobs"

# GCC 12 reports a false "may be used uninitialized" inside libstdc++'s <regex> when it is built with the
# sanitizers; the release build above keeps that warning on for our own code.
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
sanwarn="-Wno-maybe-uninitialized"
build build/asan -DVELMORA_BUILD_BENCH=OFF -DVELMORA_GUI_TESTS=OFF \
    -DCMAKE_C_FLAGS="$san $sanwarn" -DCMAKE_CXX_FLAGS="$san $sanwarn" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j"$jobs" -LE gui

tools/run-fuzz.sh "${VELMORA_FUZZ_SECONDS:-60}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, then builds and runs every test twice: a RelWithDebInfo build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build (clang) in a folder of its own. GUI tests (label "gui")
# run under Xvfb in the first build only. Then every libFuzzer target runs for a short fixed time
# (VELMORA_FUZZ_SECONDS, default 60). Fails on any test failure, sanitizer report or fuzzing finding.
#
# The sanitizer and fuzzing builds start at once, beside the normal build, at the lowest priorities: they take
# the cores the normal build and its tests leave idle (GUI tests spend much of their time waiting on their
# displays) and yield the ones a test wants. The tests keep their verdicts beside busy loops of their own
# priority (under-load), so builds that yield to them leave the verdicts alone. Of the two, the sanitizer build,
# whose tests run first, takes the larger share. The normal build first builds the test programs only; the rest
# of it (the benchmark program) is built while its tests run. Each stage prints its time when it ends; the last
# line counts every test and fuzz target.
set -euo pipefail
cd "$(dirname "$0")"

started=$SECONDS
since() {
    local s=$((SECONDS - $1))
    printf '%d min %02d s' $((s / 60)) $((s % 60))
}

tools/install-deps.sh
echo "test.sh: packages took $(since "$started")"

# One compile job per core, fewer where memory is short: the three builds compile at once, and a job of each takes
# up to 1.5 GB together (this tree's heaviest sources take 0.7 GB in GCC, 0.3 GB in clang, with room for a linker).
jobs=$(nproc)
job_mb=1500
available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
if [ -n "$available_mb" ] && [ $((available_mb / job_mb)) -lt "$jobs" ]; then
    jobs=$((available_mb / job_mb > 0 ? available_mb / job_mb : 1))
    echo "test.sh: ${available_mb} MB of memory available: $jobs jobs at once in each build"
fi
# The stages that only fill idle cores run at the idle priority; where the system refuses it (some containers),
# at the lowest nice value instead.
idle=(chrt --idle 0)
if ! chrt --idle 0 true 2>/dev/null; then
    idle=(nice -n 19)
fi
configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# The background stages run in sessions of their own, so that an early end takes their compilers with them.
background=()
stop_background() {
    local pid
    for pid in "${background[@]}"; do
        kill -- "-$pid" 2>/dev/null || :
    done
}
trap stop_background EXIT
# in_background LOG NICE COMMAND...: the command's output goes to LOG, shown when the stage is joined. Where the
# kernel groups a session's processes for the scheduler (autogroup), a new session competes with this one as an
# equal whatever its processes' nice values: the session's group is given the nice value NICE too (19, the lowest
# weight, is a sixty-eighth of this session's; 15 is two and a half times 19's).
in_background() {
    local log=$1 nice=$2
    shift 2
    setsid bash -c 'echo "$0" >/proc/self/autogroup 2>/dev/null || :; exec "$@"' "$nice" "$@" \
        >"$log" 2>&1 </dev/null &
    background+=($!)
}
# join_stage PID LOG NAME: waits for a background stage and shows its output without the build's progress lines
# (warnings and errors stay); fails the run when the stage failed.
join_stage() {
    local pid=$1 log=$2 name=$3 status=0
    wait "$pid" || status=$?
    grep -vE '^\[ *[0-9]+(%|/[0-9]+)\] ' "$log" || :
    if [ "$status" -ne 0 ]; then
        echo "test.sh: $name FAILED (its whole output: $log)" >&2
        exit "$status"
    fi
}
# ctest_counted DIR ARGS...: runs ctest and adds its count of tests to the total of the last line.
passed=0
ctest_counted() {
    local log=$1/ctest.log
    shift
    ctest --output-on-failure -j"$jobs" "$@" | tee "$log"
    passed=$((passed + $(sed -nE 's/.* tests failed out of ([0-9]+)$/\1/p' "$log" | tail -n 1)))
}

# The sanitizer build is compiled by clang, in four fifths of GCC's time for this tree. A sanitizer's report needs
# functions and lines, inlined ones included, which -g1 keeps; the variables' debug information would cost a sixth
# of the build. -O1, the level the sanitizers' own documentation suggests, compiles in two thirds of -O2's time; the
# test programs' own code, which the sanitizers watch only as callers of the code under test, is compiled at -O0.
# A folder an earlier test command configured for GCC is configured anew. The test programs run at build time too,
# where their tests are listed. Of the GUI suites the build compiles only the program's own, for the runs of the
# program at the end.
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
asan_options=detect_leaks=1:abort_on_error=1:strict_string_checks=1
sanitizer_build() {
    local t=$SECONDS
    if [ -f build/asan/CMakeCache.txt ] && ! grep -qE '^CMAKE_CXX_COMPILER:[A-Z]+=.*clang\+\+$' build/asan/CMakeCache.txt; then
        rm -rf build/asan
    fi
    configure build/asan -DVELMORA_BUILD_BENCH=OFF -DVELMORA_GUI_TESTS=PROGRAM \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DVELMORA_TEST_CODE_FLAGS="-O0 -g1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
    ASAN_OPTIONS=$asan_options cmake --build build/asan -j"$jobs" --target velmora_test_programs
    echo "test.sh: sanitizer build took $(since "$t"), beside the stages above"
}
fuzz_build() {
    local t=$SECONDS
    tools/run-fuzz.sh --build
    echo "test.sh: fuzzing build took $(since "$t"), beside the stages above"
}
bench_build() {
    local t=$SECONDS
    cmake --build build/release -j"$jobs"
    echo "test.sh: benchmark build took $(since "$t"), beside the stages above"
}
export -f configure since sanitizer_build fuzz_build bench_build
export san asan_options jobs
export VELMORA_JOBS=$jobs

mkdir -p build
in_background build/asan-build.log 15 nice -n 19 bash -euo pipefail -c sanitizer_build
asan_pid=$!
in_background build/fuzz-build.log 19 "${idle[@]}" bash -euo pipefail -c fuzz_build
fuzz_pid=$!

t=$SECONDS
configure build/release
cmake --build build/release -j"$jobs" --target velmora_test_programs
echo "test.sh: release build of the test programs took $(since "$t")"

in_background build/bench-build.log 19 "${idle[@]}" bash -euo pipefail -c bench_build
bench_pid=$!
t=$SECONDS
ctest_counted build/release --test-dir build/release
echo "test.sh: release tests took $(since "$t")"

join_stage "$asan_pid" build/asan-build.log "the sanitizer build"
t=$SECONDS
ASAN_OPTIONS=$asan_options \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest_counted build/asan --test-dir build/asan -LE gui
echo "test.sh: sanitizer tests took $(since "$t")"
# The program of the sanitizer build, run under Xvfb: from its start on the 10,000-line invoice, through its source
# page, to its exit; and through its dialogs under a window manager (the open dialog, the About box, the help window
# opened by F1), and ended by SIGTERM while WebKit's print dialog, or the question GTK asks inside it before it
# replaces a file, is open. Any sanitizer report fails a run. The caches the desktop libraries keep until the exit are
# no leak of the program's (tools/lsan-program.supp). The program's page processes are WebKit's own, without the
# sanitizers. Every run unwinds whole stacks (16 frames), whose frames name the caches of JavaScriptCore that the
# scripts fill: the dialogs' pages run scripts, and the window asks each page it loads for its mark by a script.
t=$SECONDS
ASAN_OPTIONS=$asan_options:fast_unwind_on_malloc=0:malloc_context_size=16 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tools/lsan-program.supp:print_suppressions=0 \
    ctest_counted build/asan --test-dir build/asan --no-tests=error \
    -R '^velmora_app\.(GuiProgram\.(ALongInvoiceItsSourcePageAndTheExitReportNoFault|AStartItsDialogsAndHelpUnderAWindowManagerWarnOfNothing)|GuiProgramSignals\.PrintDialog(ReplaceQuestion)?_TERM)$'
echo "test.sh: the sanitizer build's program runs took $(since "$t")"

join_stage "$bench_pid" build/bench-build.log "the benchmark build"
join_stage "$fuzz_pid" build/fuzz-build.log "the fuzzing build"
t=$SECONDS
tools/run-fuzz.sh "${VELMORA_FUZZ_SECONDS:-60}" | tee build/fuzz/run.log
targets=$(sed -nE 's/^fuzz: ([0-9]+) passed, 0 failed$/\1/p' build/fuzz/run.log)
echo "test.sh: fuzzing took $(since "$t")"
echo "test.sh: all took $(since "$started")"
echo "test.sh: $passed tests in two builds and $targets fuzz targets"
echo "all: $((passed + targets)) passed, 0 failed"

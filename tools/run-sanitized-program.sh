#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the program of the sanitizer build once under Xvfb, as a user would: a start on the 10,000-line invoice, its
# source page, and the exit through the Exit command (GuiProgram.ALongInvoiceItsSourcePageAndTheExitReportNoFault).
# The program's own reports fail the test, the test program's own end it: any sanitizer report fails the run.
#   tools/run-sanitized-program.sh [BUILD_DIR]    default build/asan, configured as the test command configures it
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/asan}
# As for the sanitizer tests. The program's page processes are WebKit's own, without the sanitizers.
export ASAN_OPTIONS=${asan_options:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_odr_violation=1}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The desktop libraries' own caches left at the exit are no leak of the program's (tools/lsan-program.supp).
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-program.supp:print_suppressions=0
# The test programs run at build time too, where their tests are listed.
cmake --build "$build" -j"${jobs:-$(nproc)}" --target velmora velmora_app_tests
# A filter that matched nothing would pass without checking anything: the one test must have run and passed.
log=$(mktemp "${TMPDIR:-/tmp}/velmora-sanitized-XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
tests/browser/run-gui-test.sh "$build/program-run" "$build/tests/viewer/app/velmora_app_tests" \
    --gtest_filter=GuiProgram.ALongInvoiceItsSourcePageAndTheExitReportNoFault 2>&1 | tee "$log" || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \] 1 test\.' "$log"; then
    echo "run-sanitized-program: the sanitizer build's program run did not pass (status $status)" >&2
    exit 1
fi

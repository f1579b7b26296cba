#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer)
# in build/fuzz and runs every target for the given number of seconds (default 60), all at once. Fails on
# any crash, sanitizer report, leak, input slower than 10 seconds or memory over 1 GB. A target's findings
# are left in build/fuzz/findings/<target>.
#   tools/run-fuzz.sh            the short run of the test command
#   tools/run-fuzz.sh 3600       a longer session (an hour per target)
#   tools/run-fuzz.sh --build    builds the targets only (the test command does so beside its other builds)
# VELMORA_JOBS, when set, is the number of compile jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_only=0
if [ "$seconds" = --build ]; then
    build_only=1
fi
if ! command -v clang++ >/dev/null 2>&1; then
    echo "run-fuzz: clang++ is missing; install it with tools/install-deps.sh" >&2
    exit 1
fi

targets=(fuzz_xml fuzz_text fuzz_picture)
for t in fuzz_recognition fuzz_package fuzz_fill; do
    [ -f "fuzz/$(echo "$t" | sed -E 's/fuzz_(.)/Fuzz\u\1/').cpp" ] && targets+=("$t")
done

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# A finding's report needs functions and lines, which the line tables give; full debug information would cost an
# eighth of the build.
optimized="-O2 -gline-tables-only -DNDEBUG"
# A folder already configured with these flags is only built: the build configures it anew itself when a
# CMakeLists.txt changes, and configuring (wx-config and pkg-config for the whole tree) takes longer than the
# build's own check.
configured=0
if grep -qxF "CMAKE_CXX_FLAGS:STRING=$flags" build/fuzz/CMakeCache.txt 2>/dev/null &&
    grep -qxF "CMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=$optimized" build/fuzz/CMakeCache.txt &&
    { [ -f build/fuzz/build.ninja ] || [ -f build/fuzz/Makefile ]; }; then
    configured=1
fi
if [ "$configured" = 0 ]; then
    cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimized" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimized" \
        -DBUILD_TESTING=OFF -DVELMORA_BUILD_BENCH=OFF -DVELMORA_FUZZ=ON >/dev/null
fi
cmake --build build/fuzz -j"${VELMORA_JOBS:-$(nproc)}" --target "${targets[@]}"
if [ "$build_only" = 1 ]; then
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

pids=()
for t in "${targets[@]}"; do
    mkdir -p "$work/$t" "build/fuzz/findings/$t"
    seeds=("fuzz/corpus/$t")
    case $t in
    fuzz_xml | fuzz_recognition | fuzz_package | fuzz_fill) seeds+=(../shared/isdoc/samples) ;;
    esac
    (
        cd "build/fuzz/findings/$t"
        exec "../../fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
            -dict="$OLDPWD/fuzz/isdoc.dict" -print_final_stats=1 \
            "$work/$t" "${seeds[@]/#/$OLDPWD/}" >"$work/$t.log" 2>&1
    ) &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz: $t ran clean for ${seconds} s ($(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "$work/$t.log" | grep -oE '[0-9]+$') inputs)"
    else
        echo "fuzz: $t FAILED; findings in build/fuzz/findings/$t" >&2
        tail -n 60 "$work/$t.log" >&2
        failed=$((failed + 1))
    fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]

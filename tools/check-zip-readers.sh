#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generated packages' check of the ZIP layer (CsZipGeneratedPackagesTest) for longer than the test command runs
# it: packages generated from a seed over every field the common ZIP readers look at, each the library accepts
# extracted by Info-ZIP unzip, bsdtar (from the file and from a pipe), 7-Zip and Python's zipfile, and on an emulated
# Windows by Python's zipfile, Windows in Czech, 7-Zip, .NET's ZipArchive and .NET Framework's, and held to what the
# library lists, to how NTFS, HFS+ and APFS compare names (ntfs-3g's upcase table, libhfsp, ICU) and to a reader in the
# code page a name without the UTF-8 flag was written in.
# The release build's test program must be built
# (cmake --build build/release --target fakturon_tests). Fails on any package a reader reads otherwise than the
# library; each such package is kept in the folder given, with its seed and number in its name.
#   tools/check-zip-readers.sh                   50,000 packages from a seed of the clock
#   tools/check-zip-readers.sh 200000 1234       200,000 packages from seed 1234
#   tools/check-zip-readers.sh 200000 1234 kept  ... keeping the failures in ./kept
set -euo pipefail
cd "$(dirname "$0")/.."

packages=${1:-50000}
seed=${2:-$(date +%s)}
kept=${3:-build/release/zip-readers-failures}
program=build/release/tests/isdoc/fakturon_tests
if [ ! -x "$program" ]; then
    echo "check-zip-readers: $program is missing; build it with cmake --build build/release --target fakturon_tests" >&2
    exit 1
fi
mkdir -p "$kept"
echo "check-zip-readers: $packages packages from seed $seed, failures kept in $kept"
VELMORA_ZIP_GENERATOR_SEED=$seed VELMORA_ZIP_GENERATOR_PACKAGES=$packages VELMORA_ZIP_GENERATOR_KEEP=$kept \
    "$program" --gtest_filter='CsZipGeneratedPackagesTest.*'

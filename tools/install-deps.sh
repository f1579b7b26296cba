#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages needed to build, run and test the project.
# Idempotent: packages already present are skipped; sudo is used only when not root.
set -euo pipefail

build_pkgs=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libwxgtk3.2-dev libx11-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
    libxml2-dev libxslt1-dev libxmlsec1-dev libssl-dev zlib1g-dev libminizip-dev
    libpoco-dev libwebp-dev librsvg2-dev uuid-dev
    wx3.2-i18n
)
# unzip, libarchive-tools (bsdtar), p7zip-full (7z) and Debian's python3 (zipfile) are the readers whose reading of a
# package the ZIP tests compare with the library's. ntfs-3g (mkntfs formats an NTFS volume in a file, ntfscat reads its
# upcase table), libhfsp-dev (HFS+'s comparison of names) and libicu-dev (APFS's folding) tell the ZIP tests how the
# case-insensitive file systems compare names.
test_pkgs=(xvfb xauth openbox xmlsec1 libxml2-utils zip openssl ca-certificates ccache fonts-dejavu-core locales clang xsltproc poppler-utils
    unzip libarchive-tools p7zip-full python3 ntfs-3g libhfsp-dev libicu-dev)

missing=()
for p in "${build_pkgs[@]}" "${test_pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

updated=0
apt_install() {
    echo "Installing: $*"
    export DEBIAN_FRONTEND=noninteractive
    if [ "$updated" = 0 ]; then
        $SUDO apt-get update -qq
        updated=1
    fi
    $SUDO apt-get install -y -qq --no-install-recommends "$@"
}
if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}"
fi

# The sanitizer and fuzzing builds use the clang and clang++ found first on PATH, which need the sanitizers' and
# libFuzzer's runtime libraries of their own version (libclang-rt-<major>-dev from LLVM 14 on). Whether a compiler
# has them is asked of the compiler itself, by linking a fuzz target with every sanitizer the builds use.
runtime_links() {
    local compiler=$1 dir status=0
    dir=$(mktemp -d)
    echo 'int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) { return data[0] + size; }' \
        >"$dir/probe.c"
    "$compiler" -x c -fsanitize=fuzzer,address,undefined "$dir/probe.c" -o "$dir/probe" >/dev/null 2>&1 || status=1
    rm -rf "$dir"
    return "$status"
}
for compiler in clang clang++; do
    if runtime_links "$compiler"; then
        continue
    fi
    major=$("$compiler" -dumpversion | cut -d. -f1)
    apt_install "libclang-rt-$major-dev"
    if ! runtime_links "$compiler"; then
        echo "install-deps: $compiler (version $("$compiler" -dumpversion)) cannot link the sanitizers' runtime" >&2
        exit 1
    fi
done

# A locale with a decimal comma, so tests can show that numbers in data ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$'; then
    $SUDO localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
fi

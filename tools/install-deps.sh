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
test_pkgs=(xvfb xauth openbox xmlsec1 libxml2-utils zip openssl ca-certificates ccache fonts-dejavu-core locales clang libclang-rt-14-dev xsltproc poppler-utils)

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

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so tests can show that numbers in data ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$'; then
    $SUDO localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages needed to build, run and test the project.
# Idempotent: packages already present are skipped; sudo is used only when not root.
set -euo pipefail

build_pkgs=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libwxgtk3.2-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
    libxml2-dev libxslt1-dev libxmlsec1-dev libssl-dev zlib1g-dev libminizip-dev
    libpoco-dev libwebp-dev librsvg2-dev uuid-dev
)
test_pkgs=(xvfb xauth xmlsec1 openssl fonts-dejavu-core)

missing=()
for p in "${build_pkgs[@]}" "${test_pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one GUI test command on a virtual X display of its own, with the XDG folders (WebKit's caches and data
# included) in the given folder of the build tree.
# Usage: run-gui-test.sh <home-folder> <command> [arguments...]
set -eu
home=$1
shift
mkdir -p "$home/cache" "$home/data" "$home/config"
export XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
export WEBKIT_DISABLE_COMPOSITING_MODE=1 GDK_BACKEND=x11 NO_AT_BRIDGE=1
# The tests end themselves through their own watchdog; this guards against a hang outside them (the X server).
# Without -noreset the server starts anew each time its last client goes, and a program a test starts just after
# another ended can find no display ("Unable to initialize GTK+").
exec timeout -k 10 110 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" "$@"

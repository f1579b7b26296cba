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
# The server picks a free display number itself (-displayfd) and tells it once it takes connections. xvfb-run -a
# picks the first number without a lock file before its server starts: GUI tests started side by side can pick the
# same one, and a test then talks to another test's server, which refuses its key ("Authorization required").
# Without -noreset the server starts anew each time its last client goes, and a program a test starts just after
# another ended can find no display ("Unable to initialize GTK+").
run=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$run"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# The server reads every key of the file at its start, whatever display the entry names; clients look theirs up by
# the number, added once it is known.
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
: >"$run/auth"
xauth -q -f "$run/auth" add :0 . "$cookie"
mkfifo "$run/display"
Xvfb -displayfd 3 -auth "$run/auth" -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$run/display" \
    >"$run/server.log" 2>&1 &
server=$!
read -r number <"$run/display" || number=
if [ -z "$number" ]; then
    echo "run-gui-test.sh: the virtual display did not start:" >&2
    cat "$run/server.log" >&2
    exit 1
fi
xauth -q -f "$run/auth" add ":$number" . "$cookie"
export DISPLAY=":$number" XAUTHORITY="$run/auth"
# The tests end themselves through their own watchdog; this guards against a hang outside them (the X server).
status=0
timeout -k 10 110 "$@" || status=$?
exit "$status"

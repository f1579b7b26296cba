#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one GUI test command on a virtual X display of its own, with the XDG folders (WebKit's caches and data
# included) in the given folder of the build tree, emptied first, inside the CTest entry's limit in seconds.
# Usage: run-gui-test.sh <seconds> <home-folder> <command> [arguments...]
set -eu
# The limits nest inside the entry's, so that the innermost one says what hung. This script's timeout, 15 s less than
# the entry's, guards against a hang outside the tests (the X server) and signals the whole process group: the server
# and the command go with this script, killed 10 s later if they stay. The test program's watchdog
# (tests/browser/GuiWatchdog.h) ends the process 15 s before that, counted from now rather than from the program's
# start, which a loaded machine may delay by as much.
if [ "${VELMORA_GUI_TEST_LIMITED:-}" != 1 ]; then
    export VELMORA_GUI_TEST_LIMITED=1
    exec timeout -k 10 $(($1 - 15)) "$0" "$@"
fi
unset VELMORA_GUI_TEST_LIMITED
export VELMORA_GUI_PROCESS_END=$(($(date +%s) + $1 - 30))
home=$2
shift 2
# Each run starts on an empty profile: a run cut short by its timeout leaves behind what it put there (an authority in
# the trusted store, changed settings), and the next run's verdicts must not depend on it.
rm -rf "$home"
mkdir -p "$home/cache" "$home/data" "$home/config"
export XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
export WEBKIT_DISABLE_COMPOSITING_MODE=1 GDK_BACKEND=x11 NO_AT_BRIDGE=1
# A GLib or GTK critical ends the program where it is raised: a call on a widget or object already destroyed reports
# one while its memory is still intact, and crashes only later, when something else has reused it (as on a loaded
# machine).
export G_DEBUG="${G_DEBUG:-fatal-criticals}"

# The server picks a free display itself and tells its number once it takes connections (-displayfd). xvfb-run -a
# guesses a number instead: with many GUI tests starting at once its guesses collide, and after ten it runs the
# command on a display that is not its own. Without -noreset the server starts anew each time its last client goes,
# and a program a test starts just after another ended can find no display.
run=$(mktemp -d "${TMPDIR:-/tmp}/velmora-gui-XXXXXX")
server=
# The command's status is the test's verdict; a server that does not end on TERM is killed after 5 s rather than
# waited for until the timeout turns a passed test into a failed one. A signal during the clean-up does not cut it
# short: the folder goes too.
cleanup() {
    trap '' TERM INT HUP
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || :
        # Its output is not the test's: it would hold the test's output open while it sleeps.
        (
            sleep 5
            : >"$run/killed"
            kill -KILL "$server"
        ) </dev/null >/dev/null 2>&1 &
        killer=$!
        wait "$server" 2>/dev/null || :
        kill -KILL "$killer" 2>/dev/null || :
        if [ -e "$run/killed" ]; then
            echo "run-gui-test.sh: the X server did not end on TERM within 5 s and was killed" >&2
        fi
    fi
    rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
cookie=$(mcookie)
# The server reads every cookie of its file; the clients look theirs up by the display's number, known later.
: >"$run/server"
: >"$run/client"
xauth -q -f "$run/server" add :0 . "$cookie"
mkfifo "$run/display"
# VELMORA_GUI_SCREEN gives a test a screen of another size (WIDTHxHEIGHTxDEPTH).
Xvfb -displayfd 3 -auth "$run/server" -screen 0 "${VELMORA_GUI_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$run/display" \
    >"$run/log" 2>&1 &
server=$!
display=
read -r display <"$run/display" || :
if [ -z "$display" ]; then
    echo "run-gui-test.sh: the X server did not start:" >&2
    cat "$run/log" >&2
    exit 1
fi
export DISPLAY=":$display" XAUTHORITY="$run/client"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
status=0
"$@" || status=$?
exit "$status"

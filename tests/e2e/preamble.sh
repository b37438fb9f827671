# SPDX-License-Identifier: MIT
# What the end-to-end scripts share, sourced at their top after their arguments are read:
#   . "$(dirname "$0")/preamble.sh"
# It runs the script again on a virtual X display of its own unless QUILLRUN_E2E_NO_DISPLAY=1 (a Wayland script
# sets up its own compositor), makes a scratch folder `$work` with a private runtime folder (so no other test's copy
# answers the single-instance look-up), and gives:
#   fail MESSAGE...          says why, keeps a screenshot in $shots (when set), ends with status 1
#   wait_for SECONDS CMD...  runs CMD every 50 ms until it succeeds; false when it never did
#   track PID                the process is killed when the script ends
#   visible_window NAME      the id of a visible X window whose name is exactly NAME, or nothing
#   start_tray               a tray host (trayer) at the screen's top right, tracked; its panel's window in $panel
#   tray_icons               the icons embedded in that panel, one X window id a line
#   icon_count_is N          the panel holds N icons
#   write_record FOLDER LIST the record FOLDER/CFG/Config.dat, naming LIST as the last list loaded
#   check_recorder WHAT      the recorder wrote $expected to $RECORD_ARGS_OUT (fails through $recorder_fail)
# With QUILLRUN_E2E_ACCESSIBILITY=1 set before, the display gets a session bus of its own with the accessibility bus
# on it, and the programs started are seen on it (QT_LINUX_ACCESSIBILITY_ALWAYS_ON); then also:
#   start_copy FOLDER [LIST] a copy of "$quillrun" working in FOLDER (its record naming LIST, none without LIST, its
#                            key off, its own runtime folder FOLDER/run, its output in FOLDER/program.out), tracked;
#                            its id in $copy_pid
#   copy_output FOLDER       the end of that copy's output and logs, for a failure's message
set -euo pipefail
[ -z "${QUILLRUN_E2E_TRACE:-}" ] || set -x

if [ -z "${QUILLRUN_E2E_DISPLAY:-}" ] && [ "${QUILLRUN_E2E_NO_DISPLAY:-}" != 1 ]; then
    export QUILLRUN_E2E_DISPLAY=1
    [ "${QUILLRUN_E2E_ACCESSIBILITY:-}" != 1 ] ||
        exec dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
e2e_pids=()
e2e_cleanup() {
    for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT

track() { e2e_pids+=("$@"); }
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${shots:-}" ] && [ -n "${DISPLAY:-}" ]; then
        mkdir -p "$shots" && import -window root "$shots/failure.png" 2>/dev/null || true
    fi
    exit 1
}
wait_for() { # seconds, command...
    # A deadline on the clock, not a count of tries: a command that itself takes long (a probe under Wine) does not
    # stretch the wait.
    local deadline=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000))
    shift
    until "$@"; do
        [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
start_tray() {
    trayer --edge top --align right --widthtype request --height 24 &
    track "$!"
    wait_for 10 xdotool search --classname "^panel\$" >/dev/null || fail "the tray host did not start"
    panel=$(xdotool search --classname "^panel\$" | head -1)
}
# The panel's children but the 1x1 one it always keeps.
tray_icons() { xwininfo -children -id "$panel" | awk '$1 ~ /^0x/ && !/ 1x1\+/ { print $1 }'; }
icon_count_is() { [ "$(tray_icons | wc -l)" -eq "$1" ]; }
# The record: the path's length plus one (little-endian), the path and a NUL. A length byte of 10 would be read
# back as a line end, so such a path is refused here.
write_record() { # folder list
    local length=$((${#2} + 1))
    [ $((length & 0xFF)) -ne 10 ] && [ $((length >> 8)) -ne 10 ] || fail "choose a list path of another length"
    mkdir -p "$1/CFG"
    {
        printf "\\x$(printf '%02x' $((length & 0xFF)))\\x$(printf '%02x' $((length >> 8)))"
        printf '%s' "$2"
        printf '\0'
    } >"$1/CFG/Config.dat"
}

# The recorder (record_args) the program started wrote what $expected says to $RECORD_ARGS_OUT; fails
# through $recorder_fail (default fail) saying WHAT otherwise. The record is removed for the next start.
check_recorder() { # what
    local failing=${recorder_fail:-fail} actual
    wait_for 10 test -f "$RECORD_ARGS_OUT" || "$failing" "$1: nothing was started"
    actual=$(cat "$RECORD_ARGS_OUT")
    [ "$actual" = "$expected" ] || "$failing" "$1: the recorder received:
$actual
expected:
$expected"
    rm -f "$RECORD_ARGS_OUT"
}

if [ "${QUILLRUN_E2E_ACCESSIBILITY:-}" = 1 ]; then
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        fail "the system python3 has no pyatspi (scripts/setup.sh installs python3-pyatspi)"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    track $!
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi
start_copy() { # folder [list]
    if [ -n "${2:-}" ]; then write_record "$1" "$2"; else mkdir -p "$1/CFG"; fi
    # Copies on one display would fight over the key.
    printf '[Hotkey]\nFind=\n' >"$1/CFG/Quillrun.ini"
    chmod 600 "$1/CFG/Quillrun.ini"
    mkdir -p -m 700 "$1/run"
    env --chdir="$1" XDG_RUNTIME_DIR="$1/run" "$quillrun" >"$1/program.out" 2>&1 &
    copy_pid=$!
    track "$copy_pid"
}
copy_output() { # folder
    local log
    tail -5 "$1/program.out" || true
    for log in "$1"/Log/*; do
        if [ -f "$log" ]; then echo "--- $log" && tail -20 "$log"; fi
    done
}

# SPDX-License-Identifier: MIT
# What the end-to-end scripts share, sourced at their top after their arguments are read:
#   . "$(dirname "$0")/preamble.sh"
# It runs the script again on a virtual X display of its own (tests/with_display.sh) unless QUILLRUN_E2E_NO_DISPLAY=1
# (a Wayland script sets up its own compositor; see start_sway), makes a scratch folder `$work` with a private runtime folder (so no other test's copy answers the single-instance
# look-up), and gives:
#   fail MESSAGE...          says why, keeps a screenshot in $shots (when set; on Wayland taken with grim), tells the
#                            end of sway's log when start_sway started it and what the script's own failure_details
#                            prints when it defines that function (its programs' output, say), ends with status 1
#   wait_for SECONDS CMD...  runs CMD every 50 ms until it succeeds; false when it never did
#   track PID                the process is killed when the script ends (continued first, should it be stopped)
#   ended PID                the process is gone, or a zombie waiting for this script
#   visible_window NAME      the id of a visible X window whose name is exactly NAME, or nothing
#   focus WINDOW             activates the X window WINDOW, or gives it the keyboard focus where no window manager runs
#   start_main [ARGS...]     starts "$quillrun" ARGS in the current folder, tracked, its id in $main_pid, and waits for
#                            its main window, whose id is then in $win; fails at once when the program ends first
#   end_by_escape            Escape in that window ends that program, which is waited for
#   start_tray               a tray host (trayer) at the screen's top right, tracked; its panel's window in $panel
#   tray_icons               the icons embedded in that panel, one X window id a line
#   icon_count_is N          the panel holds N icons
#   write_record FOLDER LIST the record FOLDER/CFG/Config.dat, naming LIST as the last list loaded (each line feed of
#                            LIST stored as CR LF, as the program writes it)
#   put_recorder PATH...     copies of the recorder ($record_args, which the script sets) at each PATH, each writing
#                            what it was started with to $RECORD_ARGS_OUT ($work/out.txt)
#   check_recorder WHAT      the recorder wrote $expected to $RECORD_ARGS_OUT
# With QUILLRUN_E2E_ACCESSIBILITY=1 set before, the display gets a session bus of its own with the accessibility bus
# on it, and the programs started are seen on it (QT_LINUX_ACCESSIBILITY_ALWAYS_ON); then also:
#   start_copy FOLDER [LIST] a copy of "$quillrun" working in FOLDER (its record naming LIST, none without LIST, its
#                            key off, its own runtime folder FOLDER/run, its output in FOLDER/program.out), tracked;
#                            its id in $copy_pid
#   copy_output FOLDER       the end of that copy's output and logs, for a failure's message
# For a Wayland script (QUILLRUN_E2E_NO_DISPLAY=1), which runs on a session bus of its own:
#   as_unprivileged FOLDER...  sway refuses to run as root: run as root, sets run_as to the words that run a command
#                            as the unprivileged user quillrun-e2e (made when missing) and gives that user the FOLDERs;
#                            otherwise run_as is empty
#   start_sway               a headless sway (1024x768) on the runtime folder, tracked, its log in $work/sway.log;
#                            exports its SWAYSOCK and WAYLAND_DISPLAY and unsets DISPLAY; ends the script with 77
#                            (skipped) when sway cannot start at all
#   start_waybar             waybar with nothing but its tray, which is the bus's StatusNotifierWatcher, tracked
#   tray_items               the items registered with that tray, one "service/path" a line
#   item_count_is N          the tray holds N items
set -euo pipefail
[ -z "${QUILLRUN_E2E_TRACE:-}" ] || set -x

if [ -z "${QUILLRUN_E2E_DISPLAY:-}" ] && [ "${QUILLRUN_E2E_NO_DISPLAY:-}" != 1 ]; then
    export QUILLRUN_E2E_DISPLAY=1
    e2e_with_display=$(dirname "${BASH_SOURCE[0]}")/../with_display.sh
    [ "${QUILLRUN_E2E_ACCESSIBILITY:-}" != 1 ] ||
        exec dbus-run-session -- bash "$e2e_with_display" bash "$0" "$@"
    exec bash "$e2e_with_display" bash "$0" "$@"
fi

work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
e2e_pids=()
e2e_cleanup() {
    local pid
    # A stopped process takes the signal once it is continued.
    for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT

track() { e2e_pids+=("$@"); }
fail() {
    echo "FAIL: $*" >&2
    if [ -n "${shots:-}" ] && [ -n "${DISPLAY:-}" ]; then
        mkdir -p "$shots" && import -window root "$shots/failure.png" 2>/dev/null || true
    elif [ -n "${shots:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ]; then
        mkdir -p "$shots" && grim "$shots/failure.png" 2>/dev/null || true
    fi
    if [ -f "$work/sway.log" ]; then
        echo "--- sway" >&2
        tail -5 "$work/sway.log" >&2 || true
    fi
    [ "$(type -t failure_details)" != function ] || failure_details >&2 || true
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
ended() { ! ps -o stat= -p "$1" | grep -qv Z; }
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
start_main() { # arguments...
    "$quillrun" "$@" &
    main_pid=$!
    track "$main_pid"
    wait_for 20 e2e_main_shown || fail "the main window did not appear"
    win=$(visible_window Quillrun)
}
e2e_main_shown() {
    [ -n "$(visible_window Quillrun)" ] || { ! ended "$main_pid" || fail "the program ended at its start"; false; }
}
end_by_escape() {
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key Escape
    wait_for 10 ended "$main_pid" || fail "Escape did not end the program"
    wait "$main_pid" || true
}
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
        printf '%s' "$2" | sed -z 's/\n/\r\n/g'
        printf '\0'
    } >"$1/CFG/Config.dat"
}

put_recorder() { # path...
    local path
    export RECORD_ARGS_OUT="$work/out.txt"
    for path in "$@"; do
        mkdir -p "$(dirname "$path")"
        cp "$record_args" "$path"
    done
}

# The recorder (record_args) the program started wrote what $expected says to $RECORD_ARGS_OUT; fails saying WHAT
# otherwise. The record is removed for the next start.
check_recorder() { # what
    local actual
    wait_for 10 test -f "$RECORD_ARGS_OUT" || fail "$1: nothing was started"
    actual=$(cat "$RECORD_ARGS_OUT")
    [ "$actual" = "$expected" ] || fail "$1: the recorder received:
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

as_unprivileged() { # folders...
    run_as=()
    [ "$(id -u)" = 0 ] || return 0
    # Two scripts may make the user at the same moment.
    id quillrun-e2e >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin quillrun-e2e ||
        wait_for 10 id quillrun-e2e >/dev/null 2>&1 || fail "the user quillrun-e2e could not be made"
    [ "$#" -eq 0 ] || chown quillrun-e2e: "$@"
    run_as=(runuser -u quillrun-e2e --)
}
e2e_sway_up() {
    compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null && compgen -G "$XDG_RUNTIME_DIR/wayland-*" >/dev/null
}
start_sway() {
    export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
    # No Xwayland: the tests are of the native Wayland program, and an Xwayland takes display numbers that the X11
    # tests' servers take at the same time.
    printf 'output HEADLESS-1 resolution 1024x768\nxwayland disable\n' >"$work/sway.conf"
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    track $!
    if ! wait_for 15 e2e_sway_up; then
        echo "SKIP: sway could not start here:" >&2
        tail -5 "$work/sway.log" >&2
        exit 77
    fi
    SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1)
    WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*" | grep -v '\.lock$' | head -1)")
    export SWAYSOCK WAYLAND_DISPLAY
    unset DISPLAY
    wait_for 10 swaymsg -q -t get_outputs || fail "sway does not answer"
}
start_waybar() {
    cat >"$work/waybar.json" <<'JSON'
{ "layer": "top", "position": "top", "height": 30, "modules-right": ["tray"], "tray": { "icon-size": 20 } }
JSON
    waybar -c "$work/waybar.json" >"$work/waybar.log" 2>&1 &
    track $!
    wait_for 15 busctl --user status org.kde.StatusNotifierWatcher >/dev/null 2>&1 || fail "waybar's tray did not start"
}
tray_items() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems | tr ' ' '\n' | sed -n 's/^"\(.*\)"$/\1/p'
}
item_count_is() { [ "$(tray_items | wc -l)" -eq "$1" ]; }

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test program on a session bus of its own, in one of these scenes:
#   shortcuts      the real desktop portal service with the fake GlobalShortcuts backend for this desktop
#   no-shortcuts   the real portal with a backend for this desktop that has no GlobalShortcuts
#   no-portal      no portal on the bus, none that the bus could start
#   newer-portal   a fake of a newer portal that wants the program's app id first (none of the real ones)
# Usage: run_with_portal.sh SCENE TEST_PROGRAM [ARGUMENTS...]
set -euo pipefail
[ -z "${QUILLRUN_TEST_TRACE:-}" ] || set -x
scene=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
portal=/usr/libexec/xdg-desktop-portal
backend=org.freedesktop.impl.portal.desktop.quillrunfake
desktop=quillruntest

case "$scene" in
shortcuts | no-shortcuts | no-portal | newer-portal) ;;
*) echo "unknown scene: $scene" >&2; exit 2 ;;
esac

if [ "${QUILLRUN_PORTAL_SCENE:-}" != "$scene" ]; then
    if [ "$scene" != no-portal ]; then
        [ "$scene" = newer-portal ] || [ -x "$portal" ] ||
            { echo "FAIL: $portal is missing (scripts/setup.sh)" >&2; exit 1; }
        /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null ||
            { echo "FAIL: python3-dbus or python3-gi is missing (scripts/setup.sh)" >&2; exit 1; }
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work" 2>/dev/null || true' EXIT
    mkdir -m 700 "$work/run"
    mkdir -p "$work/share/xdg-desktop-portal/portals" "$work/home"
    # The portal reads its backends from XDG_DESKTOP_PORTAL_DIR (1.16) or below XDG_DATA_DIRS (later versions).
    # Without shortcuts the backend offers another interface only, as most desktops' backends do: a .portal file for
    # another desktop would not do, since the portal falls back to any backend that has the interface.
    interface=org.freedesktop.impl.portal.GlobalShortcuts
    [ "$scene" != no-shortcuts ] || interface=org.freedesktop.impl.portal.Inhibit
    printf '[portal]\nDBusName=%s\nInterfaces=%s;\nUseIn=%s\n' "$backend" "$interface" "$desktop" \
        >"$work/share/xdg-desktop-portal/portals/quillrun-fake.portal"
    # The bus starts nothing: no portal where there should be none, and none of the services a portal would start
    # by D-Bus activation (the document portal's FUSE mount among them), which the key needs none of.
    cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    status=0
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
        QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QUILLRUN_TEST_TRACE="${QUILLRUN_TEST_TRACE:-}" \
        ${TSAN_OPTIONS:+TSAN_OPTIONS="$TSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        XDG_DESKTOP_PORTAL_DIR="$work/share/xdg-desktop-portal/portals" XDG_DATA_DIRS="$work/share:/usr/share" \
        XDG_CURRENT_DESKTOP="$desktop" QUILLRUN_PORTAL_SCENE="$scene" QUILLRUN_PORTAL_WORK="$work" \
        dbus-run-session --config-file="$work/bus.conf" -- bash "$0" "$scene" "$@" || status=$?
    if [ "$status" != 0 ] && [ -f "$work/portal.log" ]; then
        echo "--- portal" >&2; tail -20 "$work/portal.log" >&2
        echo "--- backend" >&2; tail -20 "$work/backend.log" >&2 || true
    fi
    exit "$status"
fi

work=$QUILLRUN_PORTAL_WORK
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
has_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
wait_for_owner() { # name, what
    for ((i = 0; i < 200; i++)); do has_owner "$1" && return 0; sleep 0.05; done
    echo "FAIL: $2 did not take $1" >&2
    return 1
}

if [ "$scene" = newer-portal ]; then
    /usr/bin/python3 "$here/fake_newer_portal.py" >"$work/portal.log" 2>&1 &
    pids+=($!)
    wait_for_owner org.freedesktop.portal.Desktop "the fake portal"
elif [ "$scene" != no-portal ]; then
    /usr/bin/python3 "$here/fake_global_shortcuts.py" "$backend" >"$work/backend.log" 2>&1 &
    pids+=($!)
    wait_for_owner "$backend" "the fake backend"
    "$portal" --replace --verbose >"$work/portal.log" 2>&1 &
    pids+=($!)
    wait_for_owner org.freedesktop.portal.Desktop "the portal"
fi
"$@"

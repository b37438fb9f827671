#!/usr/bin/env bash
# Makes the Debian package from the normal build folder and checks it: its name and contents, the desktop entry and
# the metainfo, lintian's errors (its warnings are shown); then installs it, starts the installed program on a
# virtual display from the desktop entry's command, finds its window and its own working folder, hands a second start
# over to it, and removes the package again.
# Usage: scripts/test-package.sh [BUILD_DIR]   (as root, or a user who may sudo; BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

if [ -z "${QUILLRUN_PACKAGE_DISPLAY:-}" ]; then
    export QUILLRUN_PACKAGE_DISPLAY=1
    exec bash tests/with_display.sh bash "$0" "$@"
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
fail() { echo "FAIL: $*" >&2; exit 1; }

installed() { dpkg-query -W -f='${Status}' quillrun 2>/dev/null | grep -q "install ok installed"; }
installed && fail "a quillrun package is installed already; this test installs and removes its own"

work=$(mktemp -d)
chmod 755 "$work" # apt reads the package as its own unprivileged user
pid=""
ours=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    [ -z "$ours" ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq quillrun >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== package"
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$work/out/quillrun_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/Quillrun ./usr/bin/quillrun "./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quillrun/quillrun-qt.so" \
    ./usr/share/applications/quillrun.desktop ./usr/share/metainfo/org.quillrun.Quillrun.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/quillrun.svg ./usr/share/man/man1/Quillrun.1.gz \
    ./usr/share/man/man1/quillrun.1.gz ./usr/share/man/ko/man1/Quillrun.1.gz ./usr/share/man/ko/man1/quillrun.1.gz \
    ./usr/share/locale/en/LC_MESSAGES/quillrun.mo ./usr/share/locale/ko/LC_MESSAGES/quillrun.mo \
    ./usr/share/doc/quillrun/copyright ./usr/share/doc/quillrun/changelog.gz \
    ./usr/share/bash-completion/completions/Quillrun ./usr/share/bash-completion/completions/quillrun; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/quillrun.png" <<<"$contents" ||
        fail "the package lacks the ${size}x${size} icon"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland, xdg-utils" ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
[ "$(dpkg-deb -f "$deb" Suggests)" = "fcitx5-frontend-qt6" ] || fail "Suggests: $(dpkg-deb -f "$deb" Suggests)"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/quillrun.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.quillrun.Quillrun.metainfo.xml" >"$work/appstream.txt" ||
    { cat "$work/appstream.txt"; fail "the metainfo is not valid"; }
file "$work/root/usr/share/icons/hicolor/48x48/apps/quillrun.png" | grep -q '48 x 48' || fail "the 48x48 icon is not 48 by 48"

echo "== lintian"
lintian --allow-root --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
! grep -q '^E: ' "$work/lintian.txt" || fail "lintian finds errors"

echo "== installed"
ours=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
[ "$(command -v quillrun)" = /usr/bin/quillrun ] || fail "quillrun is not on the PATH"
[ "$(quillrun --version)" = "Quillrun $version" ] || fail "--version: $(quillrun --version)"
quillrun --help | grep -q -- '--run NAME' || fail "--help names no --run"
# The installed catalogs: a Korean locale's --help is Korean, a German one's English.
[ "$(LANGUAGE= LC_ALL= LANG=ko_KR.UTF-8 quillrun --help | head -1)" = "사용법: Quillrun [--desktop] [--hidden]" ] ||
    fail "--help under a Korean locale: $(LANGUAGE= LC_ALL= LANG=ko_KR.UTF-8 quillrun --help | head -1)"
[ "$(LANGUAGE= LC_ALL= LANG=de_DE.UTF-8 quillrun --help | head -1)" = "Usage: Quillrun [--desktop] [--hidden]" ] ||
    fail "--help under a German locale: $(LANGUAGE= LC_ALL= LANG=de_DE.UTF-8 quillrun --help | head -1)"
status=0; quillrun --bogus 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with $status, not 2"

# The desktop entry's command, in a home of its own.
mkdir -p "$work/home" "$work/start"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_DATA_HOME
command=$(sed -n 's/^Exec=//p' /usr/share/applications/quillrun.desktop)
cd "$work/start"
$command & pid=$!
window=""
for ((i = 0; i < 200; i++)); do
    window=$(xdotool search --onlyvisible --name '^Quillrun$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended at its start"
    sleep 0.05
done
[ -n "$window" ] || fail "the installed program showed no window"
[ "$(readlink "/proc/$pid/cwd")" = "$work/home/.local/share/quillrun" ] ||
    fail "the desktop start works in $(readlink "/proc/$pid/cwd")"
[ "$(stat -c %a "$work/home/.local/share/quillrun")" = 700 ] || fail "its folder is not closed to others"
timeout 10 quillrun || fail "a second start did not hand over"
kill -0 "$pid" 2>/dev/null || fail "the first copy ended"
kill "$pid"; wait "$pid" 2>/dev/null || true
pid=""

DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq quillrun >/dev/null
ours=""
[ ! -e /usr/bin/Quillrun ] && [ ! -e "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quillrun" ] || fail "the package left files behind"
echo "package test passed"

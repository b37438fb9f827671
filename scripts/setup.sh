#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillrun needs. Safe to run again.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libgl1-mesa-dev libtinyxml-dev libboost-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev lldb
  clang libclang-rt-14-dev clang-format
  librsvg2-bin desktop-file-utils appstream lintian xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick trayer fonts-nanum libx11-dev dbus-daemon
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 locales dpkg-dev time nsis unzip
  libxcb1-dev openbox qt6-wayland sway waybar wtype grim dbus-user-session systemd
  xdg-desktop-portal python3-dbus python3-gi fzf
  at-spi2-core python3-pyatspi bindfs
  gettext qt6-translations-l10n libglib2.0-bin
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the tests run under. The Windows build runs its tests under Wine, which takes its ANSI code page from the
# locale: 949 under a Korean one, as on the Windows the list files come from (without it Wine falls back to code page
# 1252). The language tests start the program under Korean, English and German locales.
generate=0
for locale in ko_KR en_US de_DE; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf8"; then
    grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || echo "$locale.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
[ "$generate" -eq 0 ] || $sudo locale-gen >/dev/null

# TinyXML's sources for the Windows build, which Debian packages for Linux only: Debian's source package, with
# Debian's patches applied, below the Windows build's folder. Source packages come from the machine's own package
# sources, each entry repeated as a source entry.
deps="$(cd "$(dirname "$0")/.." && pwd)/build-win/_deps"
if ! compgen -G "$deps/tinyxml-*/tinyxml.h" >/dev/null; then
  if ! grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources &&
      ! grep -qsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
      grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /' |
        $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
  fi
  $sudo apt-get update -qq
  mkdir -p "$deps"
  (cd "$deps" && apt-get source -qq tinyxml >/dev/null)
  compgen -G "$deps/tinyxml-*/tinyxml.h" >/dev/null || { echo "FAIL: no TinyXML sources in $deps" >&2; exit 1; }
fi

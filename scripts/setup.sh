#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillrun needs. Safe to run again.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libgl1-mesa-dev libtinyxml-dev libboost-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev lldb
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick trayer fonts-nanum libx11-dev dbus-daemon
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 locales
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kelmo need.
# Idempotent; run as root (or through sudo) on Debian 12.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6 (Core, Gui, Widgets, DBus, Test) and its platform plugins (xcb, offscreen)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 qt6-svg-dev libfontconfig-dev
  libgl-dev libxkbcommon-dev libicu-dev libxcb1-dev
  # the toolkit's own texts (text field menus, dialog buttons, the calendar) in Chinese
  qt6-translations-l10n
  # iCalendar files (import and export), and a second reader of them for the tests
  libical-dev python3-icalendar
  # fonts: Simplified Chinese faces and the icon font
  fonts-noto-cjk fonts-noto-cjk-extra fonts-material-design-icons-iconfont
  # a session bus for the notification tests
  dbus dbus-bin dbus-daemon
  # benchmarks
  libbenchmark-dev
  # the ephemeris the Chinese calendar table is computed from (and checked against)
  python3-ephem
  # whole-application tests under a virtual X server, driven through AT-SPI
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick at-spi2-core
  python3-pyatspi gir1.2-atspi-2.0 python3-gi python3-pytest python3-pytest-timeout
  # install checks and packaging
  desktop-file-utils appstream dpkg-dev file librsvg2-bin
  # fuzzing and sanitizers
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the Debian package, installs it into this system with apt, starts the installed
# /usr/bin/kelmo once under a virtual X server, checks that its window "栖页" appears with the
# window class the desktop entry promises, that a second start hands over to it, and that the
# session bus starts it for the launcher through the installed service file, then removes the
# package again.
# Installs into the real system: run it as root (or through sudo) on a Debian 12 test machine.
# BUILD_DIR and OUT_DIR are passed on to scripts/package.sh; DEB names a package built before,
# which is then tested instead of building a new one.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

work=$(mktemp -d /tmp/kelmo-smoke.XXXXXX)
chmod 755 "$work"
xvfb_pid="" bus_pid="" app_pid="" installed_by_us=""
cleanup() {
  local status=$?
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$installed_by_us" ] && dpkg-query -W kelmo >/dev/null 2>&1 && [ $status -ne 0 ]; then
    echo "removing the package after the failure"
    $SUDO apt-get remove -y -qq kelmo >/dev/null || true
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for tool in Xvfb xdotool xprop xdpyinfo dbus-daemon apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

if [ -n "${DEB:-}" ]; then
  step "testing the package $DEB"
  deb=$(realpath "$DEB")
else
  step "building the package"
  deb=$(bash scripts/package.sh)
  echo "$deb"
fi
dpkg-deb --field "$deb" Package Version Architecture Depends Suggests
# apt fetches local files as its unprivileged user, so hand it a copy it can read.
cp "$deb" "$work/" && chmod 644 "$work/$(basename "$deb")"

step "installing it with apt"
if dpkg-query -W -f='${Status}' kelmo 2>/dev/null | grep -q 'install ok installed'; then
  echo "note: kelmo was installed before; this run replaces it and removes it at the end"
fi
(cd "$work" && $SUDO apt-get install -y -q "./$(basename "$deb")")
installed_by_us=1
test -x /usr/bin/kelmo || fail "/usr/bin/kelmo is not installed"
desktop_entry=$(dpkg -L kelmo | grep '^/usr/share/applications/.*\.desktop$' | head -n 1)
test -n "$desktop_entry" || fail "the package installed no desktop entry"
dpkg -L kelmo | while read -r path; do if [ -f "$path" ]; then echo "$path"; fi; done

step "starting /usr/bin/kelmo under Xvfb"
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
test -n "$display" || fail "no free X display number"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do
  timeout 5 xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.2
done
timeout 5 xdpyinfo -display "$display" >/dev/null 2>&1 || fail "Xvfb did not start on $display"

mkdir -p "$work/home" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
# The session: a bus that starts what the installed service files name (the launcher's way)
# with the session's environment.
session=(PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 DISPLAY="$display"
         XDG_RUNTIME_DIR="$work/runtime" KELMO_DATA_DIR="$work/data" QT_QPA_PLATFORM=xcb)
bus=$(env -i "${session[@]}" dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
bus_address=$(printf '%s\n' "$bus" | sed -n 1p)
bus_pid=$(printf '%s\n' "$bus" | sed -n 2p)
session+=(DBUS_SESSION_BUS_ADDRESS="$bus_address")

env -i "${session[@]}" /usr/bin/kelmo >"$work/kelmo.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 100); do
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/kelmo.log"; fail "kelmo exited early"; }
  window=$(DISPLAY="$display" timeout 10 xdotool search --onlyvisible --pid "$app_pid" --name '^栖页$' 2>/dev/null \
           | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { cat "$work/kelmo.log"; fail "no window titled 栖页 appeared"; }
title=$(DISPLAY="$display" timeout 10 xdotool getwindowname "$window")
echo "window $window: title \"$title\""
[ "$title" = "栖页" ] || fail "the window's title is \"$title\""

wm_class=$(DISPLAY="$display" timeout 10 xprop -id "$window" WM_CLASS)
echo "$wm_class"
window_class=$(printf '%s\n' "$wm_class" | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
echo "StartupWMClass in $desktop_entry: $startup_class"
[ -n "$window_class" ] && [ "$window_class" = "$startup_class" ] ||
  fail "the window class \"$window_class\" does not match StartupWMClass \"$startup_class\""

# Read the property whole: a reader that stops early would fail the pipe under pipefail.
icon=$(DISPLAY="$display" timeout 10 xprop -id "$window" _NET_WM_ICON || true)
if [[ "$icon" == "_NET_WM_ICON(CARDINAL) = "* ]]; then
  echo "the window carries an icon (_NET_WM_ICON)"
else
  echo "note: the window carries no icon (_NET_WM_ICON unset)"
fi

step "starting it again: the running one takes the request"
timeout 30 env -i "${session[@]}" /usr/bin/kelmo >"$work/second.log" 2>&1 ||
  { cat "$work/second.log"; fail "a second start did not leave at once"; }
[ ! -s "$work/second.log" ] || { cat "$work/second.log"; fail "a second start said something"; }
kill -0 "$app_pid" 2>/dev/null || fail "the running one ended"

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
if [ -s "$work/kelmo.log" ]; then echo "kelmo printed:"; sed 's/^/  /' "$work/kelmo.log"; fi

step "starting it as the launcher does, through the session bus"
timeout 60 env -i "${session[@]}" /usr/bin/python3 -c '
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.kelmo.Kelmo", "/org/kelmo/Kelmo", "org.freedesktop.Application", "Activate",
              GLib.Variant("(a{sv})", ({},)), None, Gio.DBusCallFlags.NONE, 30000, None)
' || fail "the bus did not start 栖页 for the launcher"
window=""
for _ in $(seq 1 100); do
  window=$(DISPLAY="$display" timeout 10 xdotool search --onlyvisible --name '^栖页$' 2>/dev/null \
           | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no window titled 栖页 appeared after the launcher's request"
app_pid=$(DISPLAY="$display" timeout 10 xdotool getwindowpid "$window")
started=$(tr '\0' ' ' <"/proc/$app_pid/cmdline")
echo "the bus started: $started"
[ "$started" = "/usr/bin/kelmo --gapplication-service " ] || fail "the bus started \"$started\""
kill "$app_pid"
app_pid=""

step "removing the package"
$SUDO apt-get remove -y -q kelmo
installed_by_us=""
[ ! -e /usr/bin/kelmo ] || fail "/usr/bin/kelmo is still there"
[ ! -e "$desktop_entry" ] || fail "$desktop_entry is still there"
status=$(dpkg-query -W -f='${Status}' kelmo 2>/dev/null || true)
case "$status" in
  "" | *not-installed | *config-files) echo "kelmo is no longer installed" ;;
  *) fail "dpkg still reports kelmo as \"$status\"" ;;
esac

step "smoke test passed"

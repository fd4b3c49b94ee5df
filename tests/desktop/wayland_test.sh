#!/usr/bin/env bash
# netvane on Wayland: the program runs with QT_QPA_PLATFORM=wayland (no X display at all) on a
# headless weston, inside a private network namespace with one adapter (a veth end) whose far
# end, in a second namespace, has netvane-sim with two devices. It must discover them there:
# the window is read over AT-SPI (a private D-Bus session and accessibility bus) until its
# status line reports both devices and the list holds two rows, and tcpdump on the adapter
# sees the discovery requests leave and both devices answer.
# Fails loudly when weston or Qt's Wayland platform plugin is missing.
# Usage: wayland_test.sh <path to netvane> <path to netvane-sim>
# NETVANE_QT_PLATFORM_PLUGINS may name the Qt platform plugin folder netvane was built against.
set -euo pipefail
NETVANE=$(readlink -f "$1")
SIM=$(readlink -f "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
PYTHON=/usr/bin/python3
. "$HERE/../../scripts/lib/netns.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

ADDRESS=10.87.0.1
DEVICES=2

if [ "${NETVANE_WAYLAND_STAGE:-}" != session ]; then
  # Nothing of this test may reach a real network: a network namespace of our own.
  nv_enter_private_netns "$@"
  for tool in weston tcpdump dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" > /dev/null || fail "missing: $tool"
  done
  "$PYTHON" -c "import pyatspi" || fail "missing: python3-pyatspi"
  plugins=${NETVANE_QT_PLATFORM_PLUGINS:-}
  if [ -z "$plugins" ] && command -v qtpaths6 > /dev/null; then
    plugins="$(qtpaths6 --query QT_INSTALL_PLUGINS)/platforms"
  fi
  compgen -G "$plugins/libqwayland-*.so" > /dev/null ||
    fail "missing: Qt's Wayland platform plugin (qt6-wayland) in '$plugins'"

  nv_tempdir work
  tag=$$
  ns=nvw$tag; a=nvwa$tag; b=nvwb$tag
  nv_netns_add "$ns"
  nv_veth "" "$a" "$ADDRESS/24" "$ns" "$b" 10.87.0.2/24
  nv_addr "$ns" "$b" 10.87.0.31/32 10.87.0.32/32
  cat > "$work/devices.ini" << INI
[device]
kind = a
mac = 02:4e:57:00:00:01
ip = 10.87.0.31
mask = 255.255.255.0
model = WL-CAM
name = wayland camera

[device]
kind = b6
mac = 02:4e:57:00:00:02
ip = 10.87.0.32
mask = 255.255.255.0
model = WL-CTL
name = wayland controller
INI
  ip netns exec "$ns" "$SIM" --interface "$b" --config "$work/devices.ini" > "$work/sim.log" 2>&1 &
  nv_kill_at_exit $!
  tcpdump -n -U --immediate-mode -i "$a" -w "$work/wire.pcap" udp > "$work/tcpdump.log" 2>&1 &
  nv_kill_at_exit $!
  ready() { grep -Eq "devices? on" "$work/sim.log" && grep -q "listening on" "$work/tcpdump.log"; }
  nv_wait_until 20 ready || { cat "$work/sim.log" "$work/tcpdump.log" >&2; fail "netvane-sim or tcpdump did not start"; }

  nv_weston "$work"
  mkdir "$work/home"
  export NETVANE_WAYLAND_STAGE=session NETVANE_WAYLAND_WORK="$work" NETVANE_WAYLAND_IF="$a"
  status=0
  timeout -k 5 130 dbus-run-session -- "$0" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "--- weston" >&2; cat "$work/weston.log" >&2 || true
    exit "$status"
  fi

  # What crossed the wire: requests of both families out, an answer from each device back.
  count() { tcpdump -n -r "$work/wire.pcap" "$1" 2> /dev/null | wc -l; }
  atLeastOne() { [ "$(count "$1")" -ge 1 ]; }
  for filter in 'udp dst port 22848 and udp[4:2] = 13' 'udp dst port 18768 and udp[4:2] = 13' \
    'src host 10.87.0.31' 'src host 10.87.0.32'; do
    # tcpdump writes each datagram at once (-U); the capture may still be a moment behind.
    nv_wait_until 10 atLeastOne "$filter" || { tcpdump -n -r "$work/wire.pcap" >&2; fail "nothing on the wire for: $filter"; }
    echo "on the wire: $(count "$filter") for $filter"
  done
  echo PASS
  exit 0
fi

# Inside the private D-Bus session: the accessibility bus, the program, the reader.
work=$NETVANE_WAYLAND_WORK
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/bus.log" 2>&1 &
nv_kill_at_exit $!
# Wayland only: with no X display, a program that fell back to X could not start.
unset DISPLAY
export QT_QPA_PLATFORM=wayland QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
"$NETVANE" > "$work/netvane.log" 2>&1 &
app=$!
nv_kill_at_exit "$app"
report() {
  echo "--- netvane output" >&2; cat "$work/netvane.log" >&2
  echo "--- accessibility bus" >&2; cat "$work/bus.log" >&2
  echo "--- netvane-sim" >&2; cat "$work/sim.log" >&2
}
# The Wayland platform plugin is loaded, or the program has ended.
onWayland() { grep -q 'libqwayland' "/proc/$app/maps" 2> /dev/null; }
settled() { onWayland || ! kill -0 "$app" 2> /dev/null; }
nv_wait_until 30 settled || true
if ! onWayland; then
  report
  if grep -q 'Could not find the Qt platform plugin "wayland"' "$work/netvane.log"; then
    fail "missing: Qt's Wayland platform plugin (qt6-wayland)"
  fi
  fail "netvane did not start on the Wayland platform"
fi
echo "netvane runs on Wayland ($WAYLAND_DISPLAY)"
status=0
timeout -k 5 90 "$PYTHON" "$HERE/atspi_check.py" --found "$DEVICES" "$NETVANE_WAYLAND_IF" "$ADDRESS" ||
  status=$?
kill -0 "$app" 2> /dev/null || { status=1; echo "FAIL: netvane ended" >&2; }
[ "$status" -eq 0 ] || report
exit "$status"

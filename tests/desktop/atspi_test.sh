#!/usr/bin/env bash
# Reads the main dialog through the desktop's accessibility bus (AT-SPI), as a screen reader
# does: netvane runs on a private X server (Xvfb) with a private D-Bus session and
# accessibility bus, inside a private network namespace of its own (no adapters there, so
# the dialog says "Network adapter not found."). atspi_check.py then finds every control of
# the dialog by name and role. A second run gives the program an adapter of its own (one end
# of a veth pair inside the namespace, where nobody answers) and reads the status line and
# the sweep button. Usage: atspi_test.sh <path to netvane>
set -euo pipefail
NETVANE=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
PYTHON=/usr/bin/python3

if [ "${NETVANE_ATSPI_STAGE:-}" = "" ]; then
  # Nothing of this test may reach a real network: enter a network namespace of our own.
  exec env NETVANE_ATSPI_STAGE=netns unshare --net -- "$0" "$@"
fi

if [ "$NETVANE_ATSPI_STAGE" = "netns" ]; then
  for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
  done
  "$PYTHON" -c "import pyatspi" || { echo "missing: python3-pyatspi" >&2; exit 1; }
  work=$(mktemp -d)
  xpid=""
  cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
  }
  trap cleanup EXIT
  # A private X server on the first free display.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  export NETVANE_ATSPI_STAGE=session NETVANE_ATSPI_WORK="$work"
  timeout -k 5 130 dbus-run-session -- "$0" "$@"
  exit $?
fi

# Inside the private D-Bus session: the accessibility bus, the program, the reader.
work=$NETVANE_ATSPI_WORK
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0 XDG_RUNTIME_DIR="$work"
"$NETVANE" >"$work/netvane.log" 2>&1 &
pids+=($!)
status=0
timeout -k 5 60 "$PYTHON" "$HERE/atspi_check.py" || status=$?
if [ "$status" -eq 0 ]; then
  kill "${pids[-1]}" && wait "${pids[-1]}" 2>/dev/null || true
  # An adapter inside this namespace only: its datagrams reach the other end and stop there.
  ip link add nvatspi0 type veth peer name nvatspi1
  ip addr add 10.42.0.1/24 dev nvatspi0
  ip link set nvatspi0 up
  ip link set nvatspi1 up
  "$NETVANE" >"$work/netvane.log" 2>&1 &
  pids+=($!)
  timeout -k 5 60 "$PYTHON" "$HERE/atspi_check.py" --adapter nvatspi0 || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "--- netvane output" >&2; cat "$work/netvane.log" >&2
  echo "--- accessibility bus" >&2; cat "$work/bus.log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Reads the main dialog through the desktop's accessibility bus (AT-SPI), as a screen reader
# does: netvane runs on a private X server (Xvfb) with a private D-Bus session and
# accessibility bus, inside a private network namespace of its own (no adapters there, so
# the dialog says "Network adapter not found."). atspi_check.py then finds every control of
# the dialog by name and role. Usage: atspi_test.sh <path to netvane>
set -euo pipefail
NETVANE=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
PYTHON=/usr/bin/python3

. "$HERE/../../scripts/lib/netns.sh"

if [ "${NETVANE_ATSPI_STAGE:-}" != session ]; then
  # Nothing of this test may reach a real network: a network namespace of our own.
  nv_enter_private_netns "$@"
  for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
  done
  "$PYTHON" -c "import pyatspi" || { echo "missing: python3-pyatspi" >&2; exit 1; }
  nv_tempdir work
  nv_xvfb "$work" 1280x1024x24
  export NETVANE_ATSPI_STAGE=session NETVANE_ATSPI_WORK="$work"
  status=0
  timeout -k 5 90 dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Inside the private D-Bus session: the accessibility bus, the program, the reader.
work=$NETVANE_ATSPI_WORK
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
nv_kill_at_exit $!
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0 XDG_RUNTIME_DIR="$work"
"$NETVANE" >"$work/netvane.log" 2>&1 &
nv_kill_at_exit $!
status=0
timeout -k 5 60 "$PYTHON" "$HERE/atspi_check.py" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- netvane output" >&2; cat "$work/netvane.log" >&2
  echo "--- accessibility bus" >&2; cat "$work/bus.log" >&2
fi
exit "$status"

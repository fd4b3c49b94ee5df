#!/usr/bin/env bash
# Opens Netvane on a private demo network of simulated devices: two network namespaces joined
# by a veth pair, netvane-sim with a dozen devices on one side, the Netvane window on the
# other. Closing the window stops the simulator and removes the network.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BUILD:-build}/bin
TOOL_NS=netvane-demo-tool
DEV_NS=netvane-demo-devices

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "make demo needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

cleanup() {
  [ -n "${SIM_PID:-}" ] && $SUDO kill "$SIM_PID" 2>/dev/null || true
  $SUDO ip netns del "$TOOL_NS" 2>/dev/null || true
  $SUDO ip netns del "$DEV_NS" 2>/dev/null || true
}
cleanup            # stale namespaces from an earlier run or a crash
trap cleanup EXIT

$SUDO ip netns add "$TOOL_NS"
$SUDO ip netns add "$DEV_NS"
$SUDO ip -n "$TOOL_NS" link add nvdemo0 type veth peer name nvdemo1 netns "$DEV_NS"
$SUDO ip -n "$TOOL_NS" addr add 10.42.0.1/24 dev nvdemo0
$SUDO ip -n "$TOOL_NS" link set nvdemo0 up
$SUDO ip -n "$TOOL_NS" link set lo up
$SUDO ip -n "$DEV_NS" addr add 10.42.0.2/24 dev nvdemo1
$SUDO ip -n "$DEV_NS" link set nvdemo1 up
$SUDO ip -n "$DEV_NS" link set lo up
# Every simulated device owns its address, so unicast reaches the simulator.
for ip in $(sed -n 's/^ip *= *\(10\.42\.0\.[0-9]*\)/\1/p' scripts/demo-devices.ini); do
  $SUDO ip -n "$DEV_NS" addr add "$ip/32" dev nvdemo1
done

$SUDO ip netns exec "$DEV_NS" "$BIN/netvane-sim" --interface nvdemo1 \
  --config scripts/demo-devices.ini &
SIM_PID=$!
sleep 0.5

echo "Netvane is open on the demo network 10.42.0.0/24. Close its window to end the demo."
USER_NAME=${SUDO_USER:-$(id -un)}
if [ "$(id -u)" -eq 0 ] && [ "$USER_NAME" = root ]; then
  ip netns exec "$TOOL_NS" "$BIN/netvane"
else
  # Back to the user inside the tool's namespace, with the user's display.
  $SUDO ip netns exec "$TOOL_NS" sudo -u "$USER_NAME" \
    env DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
    XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" \
    "$BIN/netvane"
fi

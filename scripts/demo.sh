#!/usr/bin/env bash
# Opens Netvane on a private demo network of simulated devices: two network namespaces joined
# by a veth pair, netvane-sim with a dozen devices on one side, the Netvane window on the
# other. Closing the window stops the simulator and removes the network.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/netns.sh
BIN=${BUILD:-build}/bin
TOOL_NS=netvane-demo-tool
DEV_NS=netvane-demo-devices

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "make demo needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
NV_SUDO=""
[ "$(id -u)" -eq 0 ] || NV_SUDO=sudo

# Stale namespaces from an earlier run or a crash.
for ns in "$TOOL_NS" "$DEV_NS"; do
  nv_ip netns del "$ns" 2>/dev/null || true
done

nv_tempdir work
nv_netns_add "$TOOL_NS"
nv_netns_add "$DEV_NS"
nv_veth "$TOOL_NS" nvdemo0 10.42.0.1/24 "$DEV_NS" nvdemo1 10.42.0.2/24
# Every simulated device owns its address, so unicast reaches the simulator.
# shellcheck disable=SC2046
nv_addr "$DEV_NS" nvdemo1 $(sed -n 's/^ip *= *\(10\.42\.0\.[0-9]*\).*/\1\/32/p' \
  scripts/demo-devices.ini)

$NV_SUDO ip netns exec "$DEV_NS" "$BIN/netvane-sim" --interface nvdemo1 \
  --config scripts/demo-devices.ini > >(tee "$work/sim.log") 2>&1 &
nv_kill_at_exit $!
simReady() { grep -Eq "devices? on" "$work/sim.log"; }
nv_wait_until 10 simReady || { echo "netvane-sim did not start" >&2; exit 1; }

echo "Netvane is open on the demo network 10.42.0.0/24. Close its window to end the demo."
USER_NAME=${SUDO_USER:-$(id -un)}
if [ "$(id -u)" -eq 0 ] && [ "$USER_NAME" = root ]; then
  ip netns exec "$TOOL_NS" "$BIN/netvane"
else
  # Back to the user inside the tool's namespace, with the user's display.
  $NV_SUDO ip netns exec "$TOOL_NS" sudo -u "$USER_NAME" \
    env DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
    XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" \
    "$BIN/netvane"
fi

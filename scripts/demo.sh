#!/usr/bin/env bash
# Opens Netvane on a private demo network of simulated devices: two network namespaces joined
# by a veth pair, netvane-sim with a dozen devices on one side, the Netvane window on the
# other. Closing the window stops the simulator and removes the network.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/netns.sh
BIN=${BUILD:-build}/bin
PREFIX=${NV_DEMO_PREFIX:-netvane-demo}  # tests give their own
TOOL_NS=$PREFIX-tool
DEV_NS=$PREFIX-devices
# Every process the demo starts carries this in its environment, so that a later run can tell
# them from anything else in the namespaces.
MARK=NETVANE_DEMO=$PREFIX

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "make demo needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
NV_SUDO=""
[ "$(id -u)" -eq 0 ] || NV_SUDO=sudo

# True when process $1 is a window or simulator that an earlier demo started: one of our two
# programs (perhaps rebuilt since) with the demo's mark in its environment.
startedByDemo() {
  local exe
  exe=$($NV_SUDO readlink "/proc/$1/exe" 2>/dev/null) || return 1
  exe=${exe% (deleted)}
  case "${exe##*/}" in netvane | netvane-sim) ;; *) return 1 ;; esac
  $NV_SUDO cat "/proc/$1/environ" 2>/dev/null | tr '\0' '\n' | grep -qxF "$MARK"
}
gone() { ! $NV_SUDO kill -0 "$1" 2>/dev/null; }

# What an earlier run left behind, also one that was killed outright: its window and simulator
# are ended, anything else in its namespaces is left alone, and the namespaces are made anew.
for ns in "$TOOL_NS" "$DEV_NS"; do
  [ -e "/run/netns/$ns" ] || continue
  for pid in $(nv_ip netns pids "$ns" 2>/dev/null); do
    startedByDemo "$pid" || continue
    echo "Ending $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)(pid $pid) of an earlier demo."
    $NV_SUDO kill "$pid" 2>/dev/null || true
    nv_wait_until 5 gone "$pid" || $NV_SUDO kill -KILL "$pid" 2>/dev/null || true
  done
  sleep 0.2  # a sudo that waited for the window ends with it
  for pid in $(nv_ip netns pids "$ns" 2>/dev/null); do
    echo "Leaving pid $pid in $ns alone: the demo did not start it." >&2
  done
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

$NV_SUDO ip netns exec "$DEV_NS" env "$MARK" "$BIN/netvane-sim" --interface nvdemo1 \
  --config scripts/demo-devices.ini > >(tee "$work/sim.log") 2>&1 &
nv_kill_at_exit $!
simReady() { grep -Eq "devices? on" "$work/sim.log"; }
nv_wait_until 10 simReady || { echo "netvane-sim did not start" >&2; exit 1; }

echo "Netvane is open on the demo network 10.42.0.0/24. Close its window to end the demo."
USER_NAME=${SUDO_USER:-$(id -un)}
if [ "$(id -u)" -eq 0 ] && [ "$USER_NAME" = root ]; then
  ip netns exec "$TOOL_NS" env "$MARK" "$BIN/netvane"
else
  # Back to the user inside the tool's namespace, with the user's display.
  $NV_SUDO ip netns exec "$TOOL_NS" sudo -u "$USER_NAME" \
    env "$MARK" DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" \
    XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" \
    "$BIN/netvane"
fi

#!/usr/bin/env bash
# scripts/demo.sh after a predecessor that was killed outright (SIGKILL): the next run ends the
# window and simulator left in the demo's namespaces, leaves every other process there alone,
# rebuilds the namespaces, and removes them when its window closes.
# Usage: recovery_test.sh BUILD_DIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
. "$ROOT/scripts/lib/netns.sh"
nv_enter_private_netns "$@"

export NV_DEMO_PREFIX=nvdemotest$$
export BUILD
TOOL_NS=$NV_DEMO_PREFIX-tool
DEV_NS=$NV_DEMO_PREFIX-devices
nv_at_exit ip netns del "$TOOL_NS"
nv_at_exit ip netns del "$DEV_NS"
nv_tempdir work
nv_xvfb "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
pidsOf() { ip netns pids "$1" 2>/dev/null | sort -n | tr '\n' ' '; }
exeOf() { readlink "/proc/$1/exe" 2>/dev/null | sed 's/ (deleted)$//; s|.*/||'; }
pidOfExe() {
  local p
  for p in $(ip netns pids "$1" 2>/dev/null); do
    [ "$(exeOf "$p")" = "$2" ] && echo "$p" && return 0
  done
  return 1
}
windowUp() { pidOfExe "$TOOL_NS" netvane > /dev/null && pidOfExe "$DEV_NS" netvane-sim > /dev/null; }

# The first demo, then a bystander in its tool namespace that the demo did not start.
setsid bash "$ROOT/scripts/demo.sh" > "$work/first.log" 2>&1 &
first=$!
nv_wait_until 30 windowUp || { cat "$work/first.log"; fail "the first demo did not start"; }
oldWindow=$(pidOfExe "$TOOL_NS" netvane)
oldSim=$(pidOfExe "$DEV_NS" netvane-sim)
ip netns exec "$TOOL_NS" sleep 600 &
bystander=$!
nv_kill_at_exit "$bystander"
kill -KILL "$first"
sleep 0.5
kill -0 "$oldWindow" 2>/dev/null || fail "the window should outlive its killed demo"
kill -0 "$oldSim" 2>/dev/null || fail "the simulator should outlive its killed demo"
echo "killed demo $first; left: window $oldWindow, simulator $oldSim, bystander $bystander"

# The second demo ends what the first left, and nothing else.
bash "$ROOT/scripts/demo.sh" > "$work/second.log" 2>&1 &
second=$!
nv_kill_at_exit "$second"
newUp() {
  local w
  w=$(pidOfExe "$TOOL_NS" netvane) && [ "$w" != "$oldWindow" ] &&
    pidOfExe "$DEV_NS" netvane-sim > /dev/null
}
nv_wait_until 30 newUp || { cat "$work/second.log"; fail "the second demo did not start"; }
cat "$work/second.log"
! kill -0 "$oldWindow" 2>/dev/null || fail "the old window $oldWindow is still running"
! kill -0 "$oldSim" 2>/dev/null || fail "the old simulator $oldSim is still running"
kill -0 "$bystander" 2>/dev/null || fail "the bystander $bystander was ended"
grep -q "Leaving pid $bystander" "$work/second.log" || fail "the bystander was not reported"
[ "$(pidsOf "$DEV_NS" | wc -w)" -eq 1 ] || fail "more than one simulator: $(pidsOf "$DEV_NS")"

# Closing the window ends the demo and removes its namespaces.
kill "$(pidOfExe "$TOOL_NS" netvane)"
nv_wait_until 20 bash -c "! kill -0 $second 2>/dev/null" || fail "the demo did not end with its window"
for ns in "$TOOL_NS" "$DEV_NS"; do
  [ ! -e "/run/netns/$ns" ] || fail "namespace $ns was left behind"
done
echo "PASS"

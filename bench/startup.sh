#!/usr/bin/env bash
# Start-up figures of build/bin/netvane with no adapter listed: time to the dialog on screen,
# peak resident memory at rest, and CPU time used while it sits idle for 10 s.
# Runs in a private network namespace (only loopback) on its own Xvfb display.
set -euo pipefail
NETVANE=${1:-build/bin/netvane}
RUNS=${RUNS:-5}
. "$(dirname "$0")/../scripts/lib/netns.sh"
nv_enter_private_netns "$@"
nv_tempdir work
nv_xvfb "$work"
ticks=$(getconf CLK_TCK)
for run in $(seq "$RUNS"); do
  t0=$(date +%s%N)
  "$NETVANE" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --name "Network Device Netvane" >/dev/null 2>&1; do sleep 0.005; done
  t1=$(date +%s%N)
  sleep 1
  read -r -a st < "/proc/$pid/stat"
  cpu0=$(( ${st[13]} + ${st[14]} ))
  sleep 10
  read -r -a st < "/proc/$pid/stat"
  cpu1=$(( ${st[13]} + ${st[14]} ))
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v r="$run" -v ms=$(( (t1 - t0) / 1000000 )) -v hwm="$hwm" -v cpu=$(( cpu1 - cpu0 )) -v hz="$ticks" \
    'BEGIN { printf "run %d: shown after %d ms, peak RSS %.1f MiB, idle CPU over 10 s %.2f s\n", r, ms, hwm / 1024, cpu / hz }'
done

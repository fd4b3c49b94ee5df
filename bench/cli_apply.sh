#!/usr/bin/env bash
# Figures of netvane-cli in a private network, the devices restarting for 3 s after they accept
# new settings: set of one device, apply of 50 devices (wall and CPU time of each), and
# discover --json with 256 devices. Usage: bench/cli_apply.sh [BUILD_DIR]   (as root)
# Goals: set <= 5 s wall and <= 50 ms of CPU, apply <= 7 s wall.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
CLI=$BUILD/bin/netvane-cli
SIM=$BUILD/bin/netvane-sim
if [ -z "${NETVANE_BENCH_NS:-}" ]; then
  # Everything below runs in a network namespace of its own.
  exec env NETVANE_BENCH_NS=1 unshare -n bash "$0" "$BUILD"
fi
ip link set lo up
NS=nvbench$$
WORK=$(mktemp -d)
cleanup() {
  [ -n "${SIMPID:-}" ] && kill "$SIMPID" 2>/dev/null && wait "$SIMPID" 2>/dev/null
  ip netns del "$NS" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
ip netns add "$NS"
ip link add nvb0 type veth peer name nvb1
ip link set nvb1 netns "$NS"
ip addr add 10.42.0.1/16 dev nvb0
ip link set nvb0 up
ip -n "$NS" addr add 10.42.0.2/16 dev nvb1
ip -n "$NS" link set nvb1 up
ip -n "$NS" link set lo up

start_sim() {
  ip netns exec "$NS" "$SIM" --interface nvb1 "$@" > "$WORK/sim.log" 2>&1 &
  SIMPID=$!
  for _ in $(seq 50); do grep -q 'netvane-sim:' "$WORK/sim.log" && return; sleep 0.1; done
  echo "netvane-sim did not start" >&2; exit 1
}
stop_sim() { kill "$SIMPID"; wait "$SIMPID" 2>/dev/null || true; SIMPID=; }

# Runs the command line with its output in $WORK/out; sets rc, wall (s) and cpu (user + system,
# ms, from getrusage of the child).
timed_cli() {
  read -r rc wall cpu < <(python3 -c '
import resource, subprocess, sys, time
def cpu():  # of the children so far: the start of the interpreter may have had some
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime
before, start = cpu(), time.monotonic()
with open(sys.argv[1], "w") as out:
    rc = subprocess.call(sys.argv[2:], stdout=out)
wall = time.monotonic() - start
print(rc, "%.2f" % wall, "%.0f" % ((cpu() - before) * 1000))
' "$WORK/out" "$CLI" "$@")
}

# 1. set of one device that restarts for 3 s.
printf '[device]\nkind = b4\nmac = 02:00:00:00:01:01\nip = 10.42.1.1\nrestart_delay_ms = 3000\n' \
  > "$WORK/one.ini"
start_sim --config "$WORK/one.ini"
timed_cli set 02:00:00:00:01:01 --ip 10.42.2.1 --mask 255.255.0.0 --interface nvb0
printf 'set 1 device (restart 3 s): exit %d, "%s", %.2f s wall (goal 5 s), %d ms CPU (goal 50 ms)\n' \
  "$rc" "$(tr -d '\n' < "$WORK/out")" "$wall" "$cpu"
stop_sim

# 2. apply of 50 devices, each restarting for 3 s after it accepted.
{
  for i in $(seq 1 50); do
    printf '[device]\nkind = %s\nmac = 02:00:00:00:02:%02x\nip = 10.42.1.%d\nrestart_delay_ms = 3000\n\n' \
      "$( [ $((i % 3)) -eq 0 ] && echo a || ([ $((i % 2)) -eq 0 ] && echo b6 || echo b4))" "$i" "$i"
  done
} > "$WORK/devices.ini"
{
  echo "mac,mode,ip,mask,gateway,dns1,dns2,ipv6,ipv6_prefix,ipv6_gateway"
  for i in $(seq 1 50); do printf '02:00:00:00:02:%02x,static,10.42.2.%d,255.255.0.0,10.42.0.254,,,,,\n' "$i" "$i"; done
} > "$WORK/plan.csv"
start_sim --config "$WORK/devices.ini"
timed_cli apply "$WORK/plan.csv" --interface nvb0
ok=$(grep -c '  ok$' "$WORK/out" || true)
printf 'apply 50 devices (restart 3 s): exit %d, %d ok and verified, %.2f s wall (goal 7 s), %d ms CPU\n' \
  "$rc" "$ok" "$wall" "$cpu"
stop_sim

# 3. discover --json with 256 devices.
start_sim --b4 86 --b6 85 --a 85 --first-ip 10.42.3.1
timed_cli discover --json --interface nvb0
count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["devices"]))' "$WORK/out")
printf 'discover --json 256 devices: %d devices in the document, %.2f s wall, %d ms CPU\n' \
  "$count" "$wall" "$cpu"
stop_sim

# 4. discover --watch while devices come and go: every 10 s the simulator is replaced by one whose
# devices are all others (256 of kind B4, then 200 of kind B6 at other addresses), so each round
# of the watch sees hundreds appear, and three rounds later leave. The watch's resident memory is
# read every 10 s; it must not grow with the rounds.
WATCH_SECONDS=${WATCH_SECONDS:-120}
"$CLI" discover --watch --interval 0.2 --json --interface nvb0 > "$WORK/watch.jsonl" &
WATCHPID=$!
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$WATCHPID/status"; }
samples=()
for round in $(seq 1 $((WATCH_SECONDS / 10))); do
  if [ $((round % 2)) -eq 1 ]; then start_sim --b4 256 --first-ip 10.42.4.1
  else start_sim --b6 200 --first-ip 10.42.6.1; fi
  sleep 10
  samples+=("$(rss)")
  stop_sim
done
kill -INT "$WATCHPID"
wait "$WATCHPID" || true
events=$(wc -l < "$WORK/watch.jsonl")
printf 'discover --watch %d s, devices replaced every 10 s: %d events, resident memory (KiB) every 10 s: %s\n' \
  "$WATCH_SECONDS" "$events" "${samples[*]}"

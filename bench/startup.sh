#!/usr/bin/env bash
# Start-up figures of netvane on a private Xvfb display, inside private network namespaces:
#
# 1. exec -> window mapped (the X server's MapNotify of the top-level window, as xev reports it),
#    in alternating runs of three cases:
#      devices answer   netvane with one adapter (a veth end) where netvane-sim has two devices
#      nobody answers   netvane with one adapter (a veth end) where nothing listens
#      minimal dialog   bench_minimal_dialog: an empty Qt dialog, the yardstick
#    Per case the median and each run, then netvane's median over the minimal dialog's (goal:
#    at most 1.2). Every program starts through `ip netns exec` in its namespace; that
#    launcher's own time is printed too (it is part of every figure).
# 2. With no adapter listed (loopback only): time to the window, peak resident memory at rest,
#    and CPU time used while it sits idle for 10 s.
#
# Usage: bench/startup.sh [netvane [bench_minimal_dialog]]   (defaults in build/bin; netvane-sim
# beside netvane). RUNS runs of each case (default 5). Needs root, Xvfb and x11-utils (xev,
# xwininfo, xprop).
set -euo pipefail
BIN=${BUILD:-build}/bin
NETVANE=$(readlink -f "${1:-$BIN/netvane}")
MINIMAL=$(readlink -f "${2:-$BIN/bench_minimal_dialog}")
SIM=$(dirname "$NETVANE")/netvane-sim
RUNS=${RUNS:-5}
TITLE="Network Device Netvane"
MINIMAL_TITLE="Minimal Dialog"
. "$(dirname "$0")/../scripts/lib/netns.sh"
nv_enter_private_netns "$@"
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in "$NETVANE" "$SIM" "$MINIMAL"; do
  [ -x "$program" ] || fail "missing: $program (cmake --build build --target netvane netvane-sim bench_minimal_dialog; the last needs -DNETVANE_BENCH=ON)"
done
for tool in Xvfb xev xwininfo xprop; do
  command -v "$tool" > /dev/null || fail "missing: $tool"
done

nv_tempdir work
mkdir -m 0700 "$work/runtime"
mkdir "$work/home"
# Every program on the X server, with a home and settings of its own.
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/runtime"

# The networks: two namespaces for netvane, each with one adapter; the devices behind the first.
tag=$$
devicesNs=nvbd$tag; simNs=nvbs$tag; nobodyNs=nvbn$tag; farNs=nvbf$tag
for ns in "$devicesNs" "$simNs" "$nobodyNs" "$farNs"; do nv_netns_add "$ns"; done
nv_veth "$devicesNs" nvbda$tag 10.86.0.1/24 "$simNs" nvbdb$tag 10.86.0.2/24
nv_addr "$simNs" nvbdb$tag 10.86.0.31/32 10.86.0.32/32
nv_veth "$nobodyNs" nvbna$tag 10.86.1.1/24 "$farNs" nvbnb$tag 10.86.1.2/24
cat > "$work/devices.ini" << INI
[device]
kind = a
mac = 02:4e:58:00:00:01
ip = 10.86.0.31
mask = 255.255.255.0
model = BENCH-A
name = bench camera

[device]
kind = b6
mac = 02:4e:58:00:00:02
ip = 10.86.0.32
mask = 255.255.255.0
model = BENCH-B
name = bench controller
INI
ip netns exec "$simNs" "$SIM" --interface nvbdb$tag --config "$work/devices.ini" \
  > "$work/sim.log" 2>&1 &
nv_kill_at_exit $!
simReady() { grep -Eq "devices? on" "$work/sim.log"; }
nv_wait_until 20 simReady || { cat "$work/sim.log" >&2; fail "netvane-sim did not start"; }

nv_xvfb "$work"

# xev reports every top-level window's map (and root property changes, for its own start).
mkfifo "$work/xev.fifo"
xev -root -event substructure -event property > "$work/xev.fifo" 2>&1 &
nv_kill_at_exit $!
exec {xevIn}< "$work/xev.fifo"

now() {  # NOW: microseconds since the epoch (without starting a process)
  NOW=${EPOCHREALTIME//[!0-9]/}
  NOW=$((10#$NOW))
}

# Reads xev's report until a line starts with $1; false after $2 seconds.
readUntil() {
  local prefix=$1 end left secs
  now
  end=$((NOW + $2 * 1000000))
  while :; do
    now
    left=$((end - NOW))
    [ "$left" -gt 0 ] || return 1
    printf -v secs '%d.%06d' $((left / 1000000)) $((left % 1000000))
    IFS= read -r -t "$secs" line <&"$xevIn" || return 1
    [[ $line == "$prefix"* ]] && return 0
  done
}

xevListens() {
  xprop -root -f _NETVANE_BENCH 8s -set _NETVANE_BENCH ping
  readUntil PropertyNotify 1
}
nv_wait_until 20 xevListens || fail "xev reports no event"

# Waits until a window titled $1 is mapped and viewable; sets mappedAt (µs) to the time its
# MapNotify was read. False after $2 seconds.
waitMapped() {
  local title=$1 end at info win left
  now
  end=$((NOW + $2 * 1000000))
  while :; do
    now
    left=$(((end - NOW) / 1000000))
    [ "$left" -ge 1 ] || left=1
    readUntil "MapNotify event" "$left" || return 1
    now
    at=$NOW
    readUntil "    event" 5 || return 1  # "    event 0x..., window 0x..., override NO"
    [[ $line =~ window\ (0x[0-9a-fA-F]+) ]] || continue
    win=${BASH_REMATCH[1]}
    info=$(xwininfo -id "$win" 2> /dev/null) || continue
    if grep -qF "\"$title\"" <<< "$info" && grep -q "Map State: IsViewable" <<< "$info"; then
      mappedAt=$at
      return 0
    fi
    now
    [ "$NOW" -lt "$end" ] || return 1
  done
}

# One run: starts $3 in namespace $2, waits for its window titled $4, ends it; adds the time
# in µs to the array named $1.
measure() {
  local -n into=$1
  local ns=$2 program=$3 title=$4 t0 pid
  local args=("${@:5}")
  now
  t0=$NOW
  ip netns exec "$ns" "$program" "${args[@]}" > "$work/program.log" 2>&1 &
  pid=$!
  if ! waitMapped "$title" 60; then
    cat "$work/program.log" >&2
    fail "no window \"$title\" from $program within 60 s"
  fi
  into+=($((mappedAt - t0)))
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}

launcher() {
  local t0
  now
  t0=$NOW
  ip netns exec "$nobodyNs" true
  now
  launch+=($((NOW - t0)))
}

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() {  # label, µs...
  local label=$1 run runs=""
  shift
  for run in "$@"; do runs+=" $(ms "$run")"; done
  printf '  %-16s median %8s ms   runs:%s\n' "$label" "$(ms "$(median "$@")")" "$runs"
}

# Warm-up (not counted): the disk cache and the X server meet each program once.
# shellcheck disable=SC2034  # the warm-up runs are not reported
warm=()
measure warm "$nobodyNs" "$MINIMAL" "$MINIMAL_TITLE"
measure warm "$devicesNs" "$NETVANE" "$TITLE"

devices=() nobody=() minimal=() text=() launch=()
for run in $(seq "$RUNS"); do
  measure devices "$devicesNs" "$NETVANE" "$TITLE"
  measure nobody "$nobodyNs" "$NETVANE" "$TITLE"
  measure minimal "$nobodyNs" "$MINIMAL" "$MINIMAL_TITLE"
  measure text "$nobodyNs" "$MINIMAL" "$MINIMAL_TITLE" --text
  launcher
  echo "round $run of $RUNS: devices $(ms "${devices[-1]}") ms, nobody $(ms "${nobody[-1]}") ms, minimal $(ms "${minimal[-1]}") ms, with text $(ms "${text[-1]}") ms"
done
echo "exec -> window mapped, $RUNS alternating runs of each:"
report "devices answer" "${devices[@]}"
report "nobody answers" "${nobody[@]}"
report "minimal dialog" "${minimal[@]}"
report "  with one label" "${text[@]}"
report "(ip netns exec)" "${launch[@]}"
awk -v d="$(median "${devices[@]}")" -v n="$(median "${nobody[@]}")" -v m="$(median "${minimal[@]}")" \
  'BEGIN { printf "netvane / minimal dialog: %.2f with devices answering, %.2f with nobody answering (goal: <= 1.2)\n", d / m, n / m }'
awk -v d="$(median "${devices[@]}")" -v n="$(median "${nobody[@]}")" -v m="$(median "${text[@]}")" \
  'BEGIN { printf "netvane / minimal dialog with one label: %.2f with devices answering, %.2f with nobody answering\n", d / m, n / m }'

# At rest, with no adapter listed: this script's own namespace has only loopback.
echo "with no adapter listed:"
ticks=$(getconf CLK_TCK)
for run in $(seq "$RUNS"); do
  now
  t0=$NOW
  "$NETVANE" > "$work/program.log" 2>&1 &
  pid=$!
  waitMapped "$TITLE" 60 || { cat "$work/program.log" >&2; fail "no window within 60 s"; }
  shown=$((mappedAt - t0))
  sleep 1
  read -r -a st < "/proc/$pid/stat"
  cpu0=$((st[13] + st[14]))
  sleep 10
  read -r -a st < "/proc/$pid/stat"
  cpu1=$((st[13] + st[14]))
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2> /dev/null || true
  awk -v r="$run" -v ms="$(ms "$shown")" -v hwm="$hwm" -v cpu=$((cpu1 - cpu0)) -v hz="$ticks" \
    'BEGIN { printf "run %d: shown after %s ms, peak RSS %.1f MiB, idle CPU over 10 s %.2f s\n", r, ms, hwm / 1024, cpu / hz }'
done

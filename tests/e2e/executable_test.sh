#!/usr/bin/env bash
# The built program itself: build/bin/netvane in a real X window (Xvfb), driven with xdotool
# by its mnemonics, against netvane-sim; tcpdump checks what went over the wire.
# Everything happens in a private network namespace that this script makes for itself.
# Every step waits for what the previous one shows (the window, datagrams on the wire, the
# program's end), each with a bound, never for a fixed time.
set -euo pipefail
NETVANE=$1
SIM=$2
. "$(dirname "$0")/../../scripts/lib/netns.sh"
nv_enter_private_netns "$@"

tag=$$
ns=nvx$tag; a=nvxa$tag; b=nvxb$tag
nv_tempdir work
fail() { echo "FAIL: $*"; exit 1; }

nv_netns_add "$ns"
nv_veth "" "$a" 10.88.0.1/24 "$ns" "$b" 10.88.0.2/24
nv_addr "$ns" "$b" 10.88.0.30/32

cat > "$work/devices.ini" <<INI
[device]
kind = b6
mac = 00:1a:2b:00:09:01
ip = 10.88.0.30
mask = 255.255.255.0
model = EXE-TEST
name = executable test
ack = refuse
INI

ip netns exec "$ns" "$SIM" --interface "$b" --config "$work/devices.ini" > "$work/sim.log" 2>&1 &
nv_kill_at_exit $!
nv_xvfb "$work"
tcpdump -n -U --immediate-mode -i "$a" -w "$work/wire.pcap" udp > "$work/tcpdump.log" 2>&1 &
dump=$!
nv_kill_at_exit "$dump"
ready() { grep -q "devices on" "$work/sim.log" && grep -q "listening on" "$work/tcpdump.log"; }
nv_wait_until 10 ready || { cat "$work/sim.log" "$work/tcpdump.log"; fail "netvane-sim or tcpdump did not start"; }

"$NETVANE" > "$work/netvane.log" 2>&1 &
app=$!
nv_kill_at_exit "$app"
win=$(timeout 20 xdotool search --sync --name "Network Device Netvane" | head -n 1)
[ -n "$win" ] || { cat "$work/netvane.log"; fail "the window did not appear"; }
echo "window $win"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"

count() { tcpdump -n -r "$work/wire.pcap" "$1" 2>/dev/null | wc -l; }
discoveryA='udp dst port 22848 and udp[4:2] = 13'
discoveryB='udp dst port 18768 and udp[4:2] = 13'
setIp='udp dst port 18768 and udp[4:2] = 105'
replyB='udp src port 18768 and udp[4:2] != 20'
ackB='udp src port 18768 and udp[4:2] = 20'
atLeast() { [ "$(count "$1")" -ge "$2" ]; }
# The wire has been quiet for 0.4 s: a run ends 150 ms after its last datagram at most.
quiet() {
  local before
  before=$(count udp)
  sleep 0.4
  [ "$(count udp)" -eq "$before" ]
}
# Presses a key, once the wire is quiet, until what it starts shows on the wire. A key that
# lands while a run is on does nothing (the buttons are disabled then), so it is pressed again.
pressUntilSent() {
  local key=$1 filter=$2 before
  before=$(count "$filter")
  for _ in 1 2 3 4 5; do
    nv_wait_until 10 quiet || fail "the wire did not go quiet"
    echo "key $key"
    xdotool key --window "$win" "$key"
    nv_wait_until 3 atLeast "$filter" $((before + 1)) && return 0
  done
  fail "$key sent nothing"
}

# The start-up discovery: its last family-B request, and the device's reply.
nv_wait_until 20 atLeast "$discoveryB" 3 || fail "no start-up discovery"
nv_wait_until 10 atLeast "$replyB" 1 || fail "the device did not reply"
pressUntilSent alt+e "$discoveryA"   # Enumerate: a second discovery run
nv_wait_until 20 atLeast "$discoveryB" 6 || fail "the second discovery did not finish"
pressUntilSent alt+s "$setIp"        # Set IP: refused by the device
nv_wait_until 10 atLeast "$ackB" 1 || fail "the device did not answer the configuration"
exited() { ! kill -0 "$app" 2>/dev/null; }
for _ in 1 2 3 4 5; do
  nv_wait_until 10 quiet || fail "the wire did not go quiet"
  echo "key alt+x"
  xdotool key --window "$win" alt+x  # Exit (ignored until the configuration run has ended)
  nv_wait_until 3 exited && break
done
exited || fail "netvane did not exit on Alt+X"
kill "$dump" 2>/dev/null || true
wait "$dump" 2>/dev/null || true

discoveries=$(count "$discoveryB")
setips=$(count "$setIp")
echo "family-B discovery requests: $discoveries, configuration requests: $setips"
[ "$discoveries" -eq 6 ] || fail "expected 6 family-B discovery requests (two runs)"
[ "$setips" -eq 1 ] || fail "expected 1 configuration request"
echo "PASS"

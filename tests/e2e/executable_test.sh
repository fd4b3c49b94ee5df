#!/usr/bin/env bash
# The built program itself: build/bin/netvane in a real X window (Xvfb), driven with xdotool
# by its mnemonics, against netvane-sim; tcpdump checks what went over the wire.
# Everything happens in a private network namespace that this script makes for itself.
set -euo pipefail
NETVANE=$1
SIM=$2
if [ -z "${NV_IN_PRIVATE_NETNS:-}" ]; then
  exec unshare --net env NV_IN_PRIVATE_NETNS=1 bash "$0" "$@"
fi

tag=$$
ns=nvx$tag; a=nvxa$tag; b=nvxb$tag
work=$(mktemp -d)
display=:$((200 + tag % 500))
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  ip link del "$a" 2>/dev/null || true
  ip netns del "$ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
ip netns add "$ns"
ip link add "$a" type veth peer name "$b"
ip link set "$b" netns "$ns"
ip addr add 10.88.0.1/24 dev "$a"; ip link set "$a" up
ip -n "$ns" addr add 10.88.0.2/24 dev "$b"; ip -n "$ns" link set "$b" up; ip -n "$ns" link set lo up
ip -n "$ns" addr add 10.88.0.30/32 dev "$b"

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
pids+=($!)
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
tcpdump -n -U --immediate-mode -i "$a" -w "$work/wire.pcap" udp > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
sleep 0.5

DISPLAY=$display "$NETVANE" > "$work/netvane.log" 2>&1 &
app=$!
export DISPLAY=$display
win=$(timeout 20 xdotool search --sync --name "Network Device Netvane" | head -n 1)
[ -n "$win" ] || { echo "FAIL: the window did not appear"; cat "$work/netvane.log"; exit 1; }
echo "window $win"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1
xdotool key --window "$win" alt+e      # Enumerate: a second discovery run
sleep 2.5
xdotool key --window "$win" alt+s      # Set IP: refused by the device
sleep 2
xdotool key --window "$win" alt+x      # Exit
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "FAIL: netvane did not exit on Alt+X"; kill "$app"; exit 1; fi
sleep 0.3
kill "${pids[2]}" 2>/dev/null || true; sleep 0.3

discoveries=$(tcpdump -n -r "$work/wire.pcap" 'udp dst port 18768 and udp[4:2] = 13' 2>/dev/null | wc -l)
setips=$(tcpdump -n -r "$work/wire.pcap" 'udp dst port 18768 and udp[4:2] = 105' 2>/dev/null | wc -l)
echo "family-B discovery requests: $discoveries, configuration requests: $setips"
[ "$discoveries" -eq 6 ] || { echo "FAIL: expected 6 family-B discovery requests (two runs)"; exit 1; }
[ "$setips" -eq 1 ] || { echo "FAIL: expected 1 configuration request"; exit 1; }
echo "PASS"

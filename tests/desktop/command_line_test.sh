#!/usr/bin/env bash
# netvane's command line: --help and --version print to stdout and end with 0 without a window
# and without sending anything; an unknown option ends with 2; without a display one clear line
# and 1. tcpdump on an interface of the test's own network namespace checks that nothing was
# sent, and that it would have seen the discovery of a real start (the control case).
set -euo pipefail
NETVANE=$(readlink -f "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../../scripts/lib/netns.sh"
nv_enter_private_netns "$@"
fail() { echo "FAIL: $*"; exit 1; }

# One adapter (a veth end with a MAC and an IPv4 address) that netvane would send from.
nv_tempdir work
a=nvca$$; b=nvcb$$
nv_veth "" "$a" 10.89.0.1/24 "" "$b" 10.89.1.2/24

tcpdump -n -U --immediate-mode -i "$a" -w "$work/wire.pcap" udp > "$work/tcpdump.log" 2>&1 &
nv_kill_at_exit $!
nv_wait_until 10 grep -q "listening on" "$work/tcpdump.log" || fail "tcpdump did not start"
count() { tcpdump -n -r "$work/wire.pcap" 2>/dev/null | wc -l; }

# No display and no platform chosen: had it wanted a window it could not have had one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$NETVANE" "$@"; }

check() {  # name, expected code, stdout pattern ("" for empty), stderr pattern ("" for empty), args
  local name=$1 code=$2 out=$3 err=$4; shift 4
  local rc=0
  run "$@" > "$work/out" 2> "$work/err" || rc=$?
  [ "$rc" = "$code" ] || fail "$name: exit code $rc, expected $code"
  if [ -n "$out" ]; then grep -qE "$out" "$work/out" || fail "$name: stdout: $(cat "$work/out")"
  else [ ! -s "$work/out" ] || fail "$name: unexpected stdout: $(cat "$work/out")"; fi
  if [ -n "$err" ]; then grep -qE "$err" "$work/err" || fail "$name: stderr: $(cat "$work/err")"
  else [ ! -s "$work/err" ] || fail "$name: unexpected stderr: $(cat "$work/err")"; fi
  echo "ok: $name"
}
check "--help" 0 '^Usage: netvane' "" --help
grep -q -- "--version" "$work/out" || fail "--help does not list --version"
check "-h" 0 '^Usage: netvane' "" -h
check "--version" 0 '^netvane [0-9]+\.[0-9]+\.[0-9]+$' "" --version
[ "$(wc -l < "$work/out")" = 1 ] || fail "--version prints more than one line"
check "--help among other options" 0 '^Usage: netvane' "" -reverse --help
check "unknown option" 2 "" '^netvane: unknown option --frobnicate$' --frobnicate
[ "$(wc -l < "$work/err")" -le 2 ] || fail "the unknown-option message is not short"
check "stray argument" 2 "" 'netvane: ' stray
check "no display" 1 "" '^netvane: cannot open a display; set DISPLAY or WAYLAND_DISPLAY$'
[ "$(wc -l < "$work/err")" = 1 ] || fail "no display: more than one line: $(cat "$work/err")"
check "unreachable X display" 1 "" 'cannot open a display' -display :97
sleep 0.5
n=$(count)
[ "$n" = 0 ] || { tcpdump -n -r "$work/wire.pcap"; fail "$n datagrams sent by the runs above"; }
echo "ok: nothing sent"

# Control: a real start on the offscreen platform discovers through the same interface, and
# the capture sees it.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work" "$NETVANE" \
  > "$work/app.log" 2>&1 &
app=$!
nv_kill_at_exit "$app"
sent_three() { [ "$(count)" -ge 3 ]; }
nv_wait_until 20 sent_three || true
kill "$app" 2>/dev/null || true
[ "$(count)" -ge 3 ] || { cat "$work/app.log"; fail "the control start sent no discovery"; }
echo "ok: the control start was seen on the wire ($(count) datagrams)"
echo PASS

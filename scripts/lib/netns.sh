# shellcheck shell=bash
# Private networks and displays for the test, bench and demo scripts: a network namespace of the
# script's own, veth pairs between namespaces, an X server on a free display, a headless Wayland
# compositor, and the cleanup of all of them when the script ends (normally, on an error or on
# SIGINT/SIGTERM/SIGHUP).
#
# Source it from a bash script that runs `set -euo pipefail`:
#   . "$(dirname "$0")/<path to>/scripts/lib/netns.sh"
#
#   nv_enter_private_netns "$@"     runs this script again inside a new network namespace (once;
#                                   call it before anything else); loopback is up there
#   nv_tempdir VAR                  a new temporary directory in $VAR, removed at exit
#   nv_netns_add NAME               a named namespace with loopback up, deleted at exit
#   nv_veth NS_A IF_A ADDR_A NS_B IF_B ADDR_B
#                                   a veth pair, IF_A in NS_A and IF_B in NS_B ("" is the current
#                                   namespace), each end with its address and up; removed at exit
#   nv_addr NS IF ADDR...           more addresses on an interface
#   nv_xvfb DIR [SCREEN]            Xvfb on the first free display (-displayfd), its log in DIR;
#                                   exports DISPLAY; stopped at exit
#   nv_weston DIR                   headless weston with a runtime directory of its own under DIR
#                                   (mode 0700, its log there too); waits until it answers a
#                                   client; exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY; stopped
#                                   at exit
#   nv_kill_at_exit PID...          processes to end (SIGTERM, then wait) at exit
#   nv_at_exit COMMAND...           one more cleanup step; steps run last-registered first
#   nv_wait_until SECONDS COMMAND...
#                                   runs COMMAND every 0.1 s until it succeeds; fails after SECONDS
#
# NV_SUDO, when set (e.g. to sudo), prefixes every ip and kill command of these helpers.

nv__cleanups=()

nv_at_exit() {
  nv__cleanups+=("$(printf '%q ' "$@")")
}

nv__cleanup() {
  local i
  for ((i = ${#nv__cleanups[@]} - 1; i >= 0; i--)); do
    eval "${nv__cleanups[i]}" > /dev/null 2>&1 || true
  done
  nv__cleanups=()
}
trap nv__cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

nv_ip() {
  ${NV_SUDO:-} ip "$@"
}

nv__stop() {
  ${NV_SUDO:-} kill "$1" 2> /dev/null || true
  wait "$1" 2> /dev/null || true
}

nv_kill_at_exit() {
  local pid
  for pid in "$@"; do
    nv_at_exit nv__stop "$pid"
  done
}

nv_enter_private_netns() {
  # The marker names the process that entered: a script this one starts enters its own.
  if [ "${NV_PRIVATE_NETNS_OF:-}" != "$$" ]; then
    command -v unshare > /dev/null || { echo "missing: unshare (util-linux)" >&2; exit 1; }
    exec unshare --net env NV_PRIVATE_NETNS_OF=$$ bash "$0" "$@"
  fi
  # Nothing of this script may reach a real network: refuse to go on in the machine's own
  # namespace (the namespace of process 1).
  local here init
  here=$(readlink /proc/self/ns/net 2> /dev/null || true)
  init=$(readlink /proc/1/ns/net 2> /dev/null || true)
  if [ -z "$here" ] || [ "$here" = "$init" ]; then
    echo "FAIL: not inside a private network namespace" >&2
    exit 1
  fi
  ip link set lo up
}

nv_tempdir() {
  local dir
  dir=$(mktemp -d)
  nv_at_exit rm -rf "$dir"
  printf -v "$1" '%s' "$dir"
}

nv_netns_add() {
  nv_ip netns add "$1"
  nv_at_exit nv_ip netns del "$1"
  nv_ip -n "$1" link set lo up
}

# ip with -n NS when NS is not empty.
nv__ipn() {
  local ns=$1
  shift
  if [ -n "$ns" ]; then nv_ip -n "$ns" "$@"; else nv_ip "$@"; fi
}

nv_veth() {
  local nsA=$1 ifA=$2 addrA=$3 nsB=$4 ifB=$5 addrB=$6
  if [ -n "$nsB" ]; then
    nv__ipn "$nsA" link add "$ifA" type veth peer name "$ifB" netns "$nsB"
  else
    nv__ipn "$nsA" link add "$ifA" type veth peer name "$ifB"
  fi
  nv_at_exit nv__ipn "$nsA" link del "$ifA"
  nv__ipn "$nsA" addr add "$addrA" dev "$ifA"
  nv__ipn "$nsA" link set "$ifA" up
  nv__ipn "$nsB" addr add "$addrB" dev "$ifB"
  nv__ipn "$nsB" link set "$ifB" up
}

nv_addr() {
  local ns=$1 dev=$2 address
  shift 2
  for address in "$@"; do
    nv__ipn "$ns" addr add "$address" dev "$dev"
  done
}

nv_wait_until() {
  local limit=$1
  shift
  local end=$(($(date +%s%N) + limit * 1000000000))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

nv__display_written() {
  grep -qx '[0-9][0-9]*' "$1" 2> /dev/null
}

nv_xvfb() {
  local dir=$1 screen=${2:-1280x900x24}
  command -v Xvfb > /dev/null || { echo "missing: Xvfb (xvfb)" >&2; return 1; }
  # Xvfb writes the display number it took to fd 3 once it accepts connections. -noreset: the
  # server does not reset when its last client goes, so a client that connects right after a
  # window closed (a demo started again, say) is not refused while it would be resetting.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3> "$dir/xvfb.display" \
    > "$dir/xvfb.log" 2>&1 &
  local pid=$!
  nv_kill_at_exit "$pid"
  if ! nv_wait_until 20 nv__display_written "$dir/xvfb.display"; then
    echo "FAIL: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  DISPLAY=":$(cat "$dir/xvfb.display")"
  export DISPLAY
  # The number is written once the server listens; a client that connects right then has been
  # seen refused on a loaded machine, so wait until one gets through.
  if command -v xdotool > /dev/null && ! nv_wait_until 20 nv__display_answers; then
    echo "FAIL: Xvfb on $DISPLAY takes no connection" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
}

nv__display_answers() {
  xdotool getdisplaygeometry > /dev/null 2>&1
}

# A Wayland round trip: connects to the compositor's socket $1 (in XDG_RUNTIME_DIR), asks
# wl_display.sync for a callback and waits for its done event.
nv__wayland_answers() {
  python3 - "$1" 2> /dev/null << 'PY'
import os, socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(2)
s.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], sys.argv[1]))
s.sendall(struct.pack("=III", 1, 12 << 16, 2))  # object 1 (the display), sync, new id 2
data = b""
while True:
    chunk = s.recv(4096)
    if not chunk:
        sys.exit(1)
    data += chunk
    while len(data) >= 8:
        target, sizeAndOpcode = struct.unpack_from("=II", data)
        size = sizeAndOpcode >> 16
        if size < 8 or len(data) < size:
            break
        if target == 2 and sizeAndOpcode & 0xFFFF == 0:  # the callback's done
            sys.exit(0)
        data = data[size:]
PY
}

# True when weston ($1) answers on socket $2, or has ended (nothing more to wait for).
nv__weston_settled() {
  ! kill -0 "$1" 2> /dev/null || { [ -S "$XDG_RUNTIME_DIR/$2" ] && nv__wayland_answers "$2"; }
}

nv_weston() {
  local dir=$1 name=nv-wayland-$$
  command -v weston > /dev/null || { echo "missing: weston (weston)" >&2; return 1; }
  command -v python3 > /dev/null || { echo "missing: python3" >&2; return 1; }
  mkdir -m 0700 "$dir/xdg-runtime"
  XDG_RUNTIME_DIR=$dir/xdg-runtime
  export XDG_RUNTIME_DIR
  weston --backend=headless-backend.so --socket="$name" --idle-time=0 \
    --log="$dir/weston.log" > "$dir/weston.out" 2>&1 &
  local pid=$!
  nv_kill_at_exit "$pid"
  if ! nv_wait_until 20 nv__weston_settled "$pid" "$name" || ! kill -0 "$pid" 2> /dev/null; then
    echo "FAIL: headless weston did not start, or takes no client" >&2
    cat "$dir/weston.out" "$dir/weston.log" >&2 2> /dev/null || true
    return 1
  fi
  WAYLAND_DISPLAY=$name
  export WAYLAND_DISPLAY
}

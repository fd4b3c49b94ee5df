#!/usr/bin/env bash
# docs/netvane.png, the README's picture: the window as `make demo` shows it, on the demo
# network, in an X server of its own (Xvfb), once the start-up discovery has listed the devices.
# Usage: scripts/demo-screenshot.sh [build dir]   (default: build; needs root, as the demo does)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
. "$ROOT/scripts/lib/netns.sh"
nv_enter_private_netns "$@"
export BUILD NV_DEMO_PREFIX=nvshot$$
nv_tempdir work

# Xvfb keeps its screen in an XWD file in $work, which is what is cut out below.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x900x24 -fbdir "$work" 3> "$work/display" \
  > "$work/xvfb.log" 2>&1 &
nv_kill_at_exit $!
nv_wait_until 20 grep -qx '[0-9][0-9]*' "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

bash "$ROOT/scripts/demo.sh" > "$work/demo.log" 2>&1 &
demo=$!
nv_kill_at_exit "$demo"
win=$(timeout 30 xdotool search --sync --name "Network Device Netvane" | head -n 1)
xdotool mousemove 1279 899  # the pointer off the window
sleep 3  # the start-up discovery takes about two seconds
eval "$(xdotool getwindowgeometry --shell "$win")"
python3 - "$work/Xvfb_screen0" "$ROOT/docs/netvane.png" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
x, y, w, h = map(int, sys.argv[3:7])
data = open(src, "rb").read()
header = struct.unpack(">25I", data[:100])
header_size, width, height, bpp, line = header[0], header[4], header[5], header[11], header[12]
ncolors = header[19]
assert bpp == 32, bpp
pixels = header_size + ncolors * 12
rows = []
for r in range(y, y + h):
    start = pixels + r * line + x * 4
    row = data[start:start + w * 4]
    rows.append(b"\0" + b"".join(bytes((row[i + 2], row[i + 1], row[i])) for i in range(0, len(row), 4)))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(dst, "wb").write(png)
PY
echo "docs/netvane.png (${WIDTH}x${HEIGHT})"

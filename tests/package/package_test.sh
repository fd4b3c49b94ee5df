#!/usr/bin/env bash
# The package as a user gets it: cpack makes the .deb into a temporary directory, dpkg -x
# unpacks it into a fresh root, and the unpacked netvane runs offscreen against the unpacked
# netvane-sim over a veth pair. tcpdump shows the discovery requests going out and the
# replies of both simulated devices coming back. Without dpkg-deb, `cmake --install` into the
# root stands in for the package.
# Everything happens in a private network namespace that this script makes for itself.
set -euo pipefail
BUILD=$1
VERSION=$2
. "$(dirname "$0")/../../scripts/lib/netns.sh"
nv_enter_private_netns "$@"

tag=$$
ns=nvp$tag; a=nvpa$tag; b=nvpb$tag
nv_tempdir work
root=$work/root
fail() { echo "FAIL: $*"; exit 1; }

# --- The package -------------------------------------------------------------------------
if command -v dpkg-deb > /dev/null && command -v dpkg-shlibdeps > /dev/null; then
  if ! (cd "$work" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$work/out") \
      > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"; fail "cpack -G DEB"
  fi
  debs=("$work"/out/netvane_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
  deb=${debs[0]}
  echo "package $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Package)" = netvane ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "package version is not $VERSION"
  [ "$(dpkg-deb -f "$deb" Section)" = net ] || fail "section"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
    tr ',' '\n' <<< "$depends" | awk '{print $1}' | grep -qx "$lib" ||
      fail "Depends lacks $lib (from the shared libraries)"
  done
  if command -v lintian > /dev/null; then
    rc=0
    lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || rc=$?
    grep -v "root privileges" "$work/lintian.log" || true
    [ "$rc" -eq 0 ] || fail "lintian reports errors"
  fi
  mkdir "$root"
  dpkg -x "$deb" "$root"
else
  echo "no dpkg-deb: installing with cmake --install instead"
  cmake --install "$BUILD" --prefix "$root/usr" --strip > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
fi

# --- What it holds ------------------------------------------------------------------------
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
for f in usr/bin/netvane usr/bin/netvane-sim usr/bin/netvane-cli \
    usr/share/applications/netvane.desktop usr/share/man/man1/netvane.1.gz \
    usr/share/man/man1/netvane-sim.1.gz usr/share/man/man1/netvane-cli.1.gz \
    usr/share/bash-completion/completions/netvane-cli \
    usr/share/doc/netvane/copyright usr/share/doc/netvane/changelog.gz; do
  [ -s "$root/$f" ] || fail "/$f missing"
done
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/netvane.png
  [ -s "$icon" ] || fail "icon ${size}x${size} missing"
  # PNG width and height, big-endian at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "icon ${size}x${size} is $dims"
done
for page in netvane netvane-sim netvane-cli; do
  gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz"
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "Netvane $VERSION" ||
    fail "$page(1) does not name version $VERSION"
done
zcat "$root/usr/share/doc/netvane/changelog.gz" | head -n 1 | grep -q "^netvane ($VERSION)" ||
  fail "the changelog's first entry is not $VERSION"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "metainfo release is not $VERSION"
if command -v readelf > /dev/null; then
  for exe in netvane netvane-sim netvane-cli; do
    ! readelf -S "$root/usr/bin/$exe" | grep -q '\.debug_' || fail "$exe is not stripped"
    ! readelf -d "$root/usr/bin/$exe" | grep -q 'R\(UN\)\?PATH' || fail "$exe has an rpath"
  done
fi
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$root/usr/share/applications/netvane.desktop" || fail "desktop entry"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "metainfo"; }
fi
cliVersion=$("$root/usr/bin/netvane-cli" --version)
[ "$cliVersion" = "netvane-cli $VERSION" ] || fail "netvane-cli --version says '$cliVersion'"
simVersion=$("$root/usr/bin/netvane-sim" --version)
[ "$simVersion" = "netvane-sim $VERSION" ] || fail "netvane-sim --version says '$simVersion'"

# --- Running it ---------------------------------------------------------------------------
nv_netns_add "$ns"
nv_veth "" "$a" 10.88.1.1/24 "$ns" "$b" 10.88.1.2/24
nv_addr "$ns" "$b" 10.88.1.30/32 10.88.1.31/32

cat > "$work/devices.ini" <<INI
[device]
kind = b6
mac = 00:1a:2b:00:0a:01
ip = 10.88.1.30
mask = 255.255.255.0
model = PKG-B6
name = package test b6

[device]
kind = a
mac = 00:1a:2b:00:0a:02
ip = 10.88.1.31
mask = 255.255.255.0
model = PKG-A
name = package test a
INI

ip netns exec "$ns" "$root/usr/bin/netvane-sim" --interface "$b" --config "$work/devices.ini" \
  > "$work/sim.log" 2>&1 &
nv_kill_at_exit $!
tcpdump -n -U --immediate-mode -i "$a" -w "$work/wire.pcap" udp > "$work/tcpdump.log" 2>&1 &
nv_kill_at_exit $!
ready() { grep -q "devices on" "$work/sim.log" && grep -q "listening on" "$work/tcpdump.log"; }
nv_wait_until 10 ready || true
grep -q "2 devices on $b" "$work/sim.log" || { cat "$work/sim.log"; fail "netvane-sim did not start"; }
grep -q "listening on" "$work/tcpdump.log" || { cat "$work/tcpdump.log"; fail "tcpdump did not start"; }

# No display: the offscreen platform. At start-up netvane selects the first adapter, the veth
# end, and discovers at once.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/netvane" \
  > "$work/netvane.log" 2>&1 &
app=$!
nv_kill_at_exit "$app"

count() { tcpdump -n -r "$work/wire.pcap" "$1" 2>/dev/null | wc -l; }
requestsA='src host 10.88.1.1 and dst host 255.255.255.255 and udp dst port 22848'
requestsB='src host 10.88.1.1 and dst host 255.255.255.255 and udp dst port 18768'
repliesA='src host 10.88.1.31 and udp src port 22848 and dst host 10.88.1.1'
repliesB='src host 10.88.1.30 and udp src port 18768 and dst host 10.88.1.1'
discovered() {
  kill -0 "$app" 2>/dev/null || { cat "$work/netvane.log"; fail "netvane ended"; }
  [ "$(count "$requestsB")" -ge 3 ] && [ "$(count "$repliesB")" -ge 1 ]
}
nv_wait_until 20 discovered || true
sleep 1  # past the end of the run: still up, and nothing more was sent
kill -0 "$app" 2>/dev/null || { cat "$work/netvane.log"; fail "netvane ended after discovery"; }

nReqA=$(count "$requestsA"); nReqB=$(count "$requestsB")
nRepA=$(count "$repliesA"); nRepB=$(count "$repliesB")
echo "discovery requests: $nReqA to port 22848, $nReqB to port 18768"
echo "replies: $nRepA from the family-A device, $nRepB from the family-B device"
[ "$nReqA" -eq 3 ] || fail "expected 3 family-A discovery requests by broadcast"
[ "$nReqB" -eq 3 ] || fail "expected 3 family-B discovery requests by broadcast"
[ "$nRepA" -ge 1 ] || fail "no reply of the family-A device reached netvane"
[ "$nRepB" -ge 1 ] || fail "no reply of the family-B device reached netvane"

kill "$app"
exited() { ! kill -0 "$app" 2>/dev/null; }
nv_wait_until 5 exited || fail "netvane did not end on SIGTERM"
echo "PASS"

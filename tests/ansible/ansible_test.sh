#!/usr/bin/env bash
# The Ansible collection netvane.devices with Debian's ansible-core, against netvane-sim: two
# network namespaces of this script's own joined by a veth pair, the simulator on the devices'
# side, ansible-playbook with a local connection on the tool's side (where netvane-cli runs),
# tcpdump on the tool's end of the veth.
#   1. the example play in check mode reports a change and sends no configuration datagram;
#   2. the real run reports the change, and a new discovery shows the device's new settings;
#   3. the same play again reports ok (changed=0) and sends no configuration datagram;
# and netvane_facts lists the devices with the address that two of them share; a task fails with
# the command line's message when the device refuses, when the command line refuses the settings,
# and when the device is not found.
set -euo pipefail
COLLECTIONS=$(realpath "$1")
CLI=$(realpath "$2")
SIM=$(realpath "$3")
. "$(dirname "$0")/../../scripts/lib/netns.sh"
nv_enter_private_netns "$@"

fail() { echo "FAIL: $*"; exit 1; }
command -v ansible-playbook > /dev/null || fail "missing: ansible-playbook (ansible-core)"
command -v tcpdump > /dev/null || fail "missing: tcpdump"

tag=$$
tool=nvat$tag; devices=nvad$tag; a=nvaa$tag; b=nvab$tag
nv_tempdir work
nv_netns_add "$tool"
nv_netns_add "$devices"
nv_veth "$tool" "$a" 10.89.0.1/24 "$devices" "$b" 10.89.0.2/24
nv_addr "$devices" "$b" 10.89.0.30/32 10.89.0.31/32 10.89.0.40/32 10.89.0.50/32
# The devices' end answers ARP with the MAC of the device that the play moves to 10.89.0.31, as
# that device would once it has the address: the check whether the address is free sees the
# device itself, not another host.
ip -n "$devices" link set dev "$b" address 00:1a:2b:00:0a:01

# The device to configure, two that share an address, and one that refuses every change. The
# restart takes half a second.
cat > "$work/devices.ini" << 'INI'
[device]
kind = b6
mac = 00:1a:2b:00:0a:01
ip = 10.89.0.30
mask = 255.255.255.0
gateway = 10.89.0.254
dns1 = 10.89.0.53
ipv6 = 2001:db8:89::30
prefix = 64
model = ANS-TEST
name = ansible test
restart_delay_ms = 500

[device]
kind = b4
mac = 00:1a:2b:00:0a:02
ip = 10.89.0.40

[device]
kind = a
mac = 00:1a:2b:00:0a:03
ip = 10.89.0.40

[device]
kind = b6
mac = 00:1a:2b:00:0a:04
ip = 10.89.0.50
ack = refuse
INI

ip netns exec "$devices" "$SIM" --interface "$b" --config "$work/devices.ini" \
  > "$work/sim.log" 2>&1 &
nv_kill_at_exit $!
ip netns exec "$tool" tcpdump -n -U --immediate-mode -i "$a" -w "$work/wire.pcap" udp \
  > "$work/tcpdump.log" 2>&1 &
dump=$!
nv_kill_at_exit "$dump"
ready() { grep -Eq "devices? on" "$work/sim.log" && grep -q "listening on" "$work/tcpdump.log"; }
nv_wait_until 20 ready || { cat "$work/sim.log" "$work/tcpdump.log"; fail "netvane-sim or tcpdump did not start"; }

# What the tool sent: discovery requests (family B 0x454E, family A 0x5940) and everything else
# of the protocol (configuration requests).
count() { tcpdump -n -r "$work/wire.pcap" "src host 10.89.0.1 and udp[8:2] = 0xffff and ($1)" 2> /dev/null | wc -l; }
discoveries() { count 'udp[10:2] = 0x454e or udp[10:2] = 0x5940'; }
configurations() { count 'not (udp[10:2] = 0x454e or udp[10:2] = 0x5940)'; }
# tcpdump has written what crossed the wire: the count stays for 0.3 s.
settled() {
  local before
  before=$(count 'udp')
  sleep 0.3
  [ "$(count 'udp')" -eq "$before" ]
}

# Ansible of its own: configuration, temporary files and home in the work directory.
mkdir -p "$work/home"
cat > "$work/ansible.cfg" << CFG
[defaults]
local_tmp = $work/ansible-local
remote_tmp = $work/ansible-remote
retry_files_enabled = False
interpreter_python = auto_silent
nocolor = True
CFG
cat > "$work/site.json" << JSON
{
  "netvane_hosts": "localhost",
  "netvane_interface": "$a",
  "netvane_cli": "$CLI",
  "netvane_plan": [
    {"mac": "00:1a:2b:00:0a:01", "mode": "static", "ip": "10.89.0.31", "mask": "255.255.255.0",
     "gateway": "10.89.0.254", "dns": ["10.89.0.53", "10.89.0.54"], "ipv6": "2001:db8:89::31/64"}
  ]
}
JSON
playbook() {
  local log=$1
  shift
  echo "ansible-playbook $*"
  if ! ip netns exec "$tool" env HOME="$work/home" LC_ALL=C.UTF-8 ANSIBLE_CONFIG="$work/ansible.cfg" \
      ANSIBLE_COLLECTIONS_PATH="$COLLECTIONS" timeout 180 \
      ansible-playbook -c local -i localhost, "$@" > "$log" 2>&1; then
    cat "$log"
    fail "ansible-playbook $* failed"
  fi
  nv_wait_until 10 settled || fail "the wire did not settle"
}
# "changed=N" of the play recap.
changed() { sed -n 's/^localhost *: .*changed=\([0-9]*\).*/\1/p' "$1"; }
expectChanged() {
  local got
  got=$(changed "$1")
  [ "$got" = "$2" ] || { cat "$1"; fail "$3: changed=$got, expected changed=$2"; }
}

# netvane_facts: every device, and the address that the two others share.
cat > "$work/facts.yml" << 'YML'
- hosts: localhost
  gather_facts: false
  tasks:
    - netvane.devices.netvane_facts:
        interface: "{{ netvane_interface }}"
        cli_path: "{{ netvane_cli }}"
    - vars:
        listed: "{{ ansible_facts.netvane_devices | items2dict(key_name='mac', value_name='ip') }}"
        shared: "{{ ansible_facts.netvane_devices | selectattr('conflicts') | map(attribute='mac') | sort }}"
        target: "{{ ansible_facts.netvane_devices | selectattr('mac', 'eq', '00:1a:2b:00:0a:01') | first }}"
      ansible.builtin.assert:
        that:
          - "listed == {'00:1a:2b:00:0a:01': '10.89.0.30', '00:1a:2b:00:0a:02': '10.89.0.40', '00:1a:2b:00:0a:03': '10.89.0.40', '00:1a:2b:00:0a:04': '10.89.0.50'}"
          - "shared == ['00:1a:2b:00:0a:02', '00:1a:2b:00:0a:03']"
          - "(ansible_facts.netvane_devices | selectattr('mac', 'eq', '00:1a:2b:00:0a:02') | first).conflicts == ['shared-address']"
          - "target.name == 'ansible test' and target.kind == 'B6' and target.conflicts == []"
          - "ansible_facts.netvane_adapter.interface == netvane_interface"
YML
playbook "$work/facts.log" "$work/facts.yml" -e "@$work/site.json"
expectChanged "$work/facts.log" 0 "netvane_facts"
[ "$(configurations)" -eq 0 ] || fail "netvane_facts sent a configuration datagram"
echo "facts: ok"

# 1. Check mode: would change, nothing sent.
sentBefore=$(discoveries)
playbook "$work/check.log" netvane.devices.provision -e "@$work/site.json" --check --diff
expectChanged "$work/check.log" 1 "check mode"
grep -q '^+ *"ip": "10.89.0.31"' "$work/check.log" || { cat "$work/check.log"; fail "the diff does not show the new address"; }
[ "$(discoveries)" -gt "$sentBefore" ] || fail "check mode sent no discovery request"
[ "$(configurations)" -eq 0 ] || fail "check mode sent a configuration datagram"
echo "check mode: changed, nothing sent"

# 2. The real run changes the device.
start=$(date +%s%N)
playbook "$work/apply.log" netvane.devices.provision -e "@$work/site.json"
echo "real run: $((($(date +%s%N) - start) / 1000000)) ms"
expectChanged "$work/apply.log" 1 "real run"
sent=$(configurations)
[ "$sent" -ge 1 ] || fail "the real run sent no configuration datagram"
ip netns exec "$tool" "$CLI" discover --json --interface "$a" > "$work/after.json"
python3 - "$work/after.json" << 'PY' || { cat "$work/after.json"; fail "the device does not show its new settings"; }
import json, sys
d = {x["mac"]: x for x in json.load(open(sys.argv[1]))["devices"]}["00:1a:2b:00:0a:01"]
assert (d["ip"], d["mask"], d["gateway"], d["dhcp"]) == ("10.89.0.31", "255.255.255.0", "10.89.0.254", False), d
assert d["dns"] == {"auto": False, "servers": ["10.89.0.53", "10.89.0.54"]}, d
assert (d["ipv6"]["address"], d["ipv6"]["prefix"], d["ipv6"]["dhcp"]) == ("2001:db8:89::31", 64, False), d
PY
echo "real run: changed, $sent configuration datagrams, the device shows the new settings"

# 3. The same play again: ok, nothing sent.
start=$(date +%s%N)
playbook "$work/again.log" netvane.devices.provision -e "@$work/site.json" --diff
echo "second run: $((($(date +%s%N) - start) / 1000000)) ms"
expectChanged "$work/again.log" 0 "second run"
grep -q '^ok: \[localhost\] => (item=00:1a:2b:00:0a:01)' "$work/again.log" || { cat "$work/again.log"; fail "the device's task did not report ok"; }
[ "$(configurations)" -eq "$sent" ] || fail "the second run sent a configuration datagram"
echo "second run: ok, nothing sent"

# Failures carry the command line's own message and its outcome.
cat > "$work/failures.yml" << 'YML'
- hosts: localhost
  gather_facts: false
  module_defaults:
    netvane.devices.netvane_device:
      interface: "{{ netvane_interface }}"
      cli_path: "{{ netvane_cli }}"
  tasks:
    - name: The device refuses
      netvane.devices.netvane_device: {mac: "00:1a:2b:00:0a:04", ip: 10.89.0.51, mask: 255.255.255.0}
      register: refused
      ignore_errors: true
    - name: The command line refuses a mode the device does not offer
      netvane.devices.netvane_device: {mac: "00:1a:2b:00:0a:01", mode: auto}
      register: bad
      ignore_errors: true
    - name: No such device
      netvane.devices.netvane_device: {mac: "00:1a:2b:00:0a:99", mode: dhcp}
      register: missing
      ignore_errors: true
    - ansible.builtin.assert:
        that:
          - "refused is failed and refused.rc == 3 and refused.outcome == 'refused'"
          - "refused.msg == '00:1a:2b:00:0a:04: refused (code 5)'"
          - "bad is failed and bad.rc == 2 and bad.outcome == 'bad-arguments'"
          - "bad.msg == 'netvane-cli: 00:1a:2b:00:0a:01: the device does not offer the Auto mode'"
          - "missing is failed and missing.outcome == 'not-found'"
          - "missing.msg == 'no device 00:1a:2b:00:0a:99 answered on ' + netvane_interface"
YML
playbook "$work/failures.log" "$work/failures.yml" -e "@$work/site.json"
grep -q '^localhost *: .*failed=0 .*ignored=3' "$work/failures.log" || { cat "$work/failures.log"; fail "the failing tasks did not fail as expected"; }
echo "failures: the command line's messages"
echo "PASS"

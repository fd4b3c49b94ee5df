#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) 2026 The Netvane developers
# MIT License (see the LICENSE file of Netvane)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: netvane_device
short_description: Bring one network device to the IPv4 and IPv6 settings you want
description:
  - Finds the device by its MAC address with C(netvane-cli discover --json) on the managed host,
    compares the settings you ask for with the ones it shows, and sends nothing when they match
    (the task is then C(ok)).
  - Otherwise runs C(netvane-cli set), which sends the device what the Netvane window sends for
    the same choices in its settings panel, waits for the device to restart and verifies that it
    shows the new settings.
  - What you do not give stays as the device has it. Without I(mode), a fixed I(ip), I(mask) or
    I(gateway) means C(static); with C(static), a missing I(ip), I(mask) or I(gateway) keeps the
    device's present one.
  - The managed host must sit on the devices' link and have C(netvane-cli) installed.
version_added: "1.0.0"
author: The Netvane developers
options:
  mac:
    description: The device's MAC address (C(02:00:00:00:00:01), with C(-) or without separators).
    type: str
    required: true
  interface:
    description: The network interface that faces the devices (the command line's first adapter
      without it).
    type: str
  sweep:
    description: Find the device by asking the 255 hosts of this /24 network one by one
      (C(A.B.C.0/24)) instead of by broadcast; takes about 13 s.
    type: str
  mode:
    description:
      - How the device gets its IPv4 address. C(auto) only for a device that offers the Auto mode
        (no family-A device does).
    type: str
    choices: [dhcp, static, auto]
  ip:
    description: Fixed IPv4 address (mode C(static)).
    type: str
  mask:
    description: IPv4 subnet mask, such as C(255.255.255.0) (mode C(static)).
    type: str
  gateway:
    description: IPv4 default gateway (mode C(static)); an empty string or C(0.0.0.0) is none.
    type: str
  dns:
    description: At most two fixed IPv4 DNS servers; an empty list clears them.
    type: list
    elements: str
  dns_auto:
    description: IPv4 DNS servers obtained automatically (only with mode C(dhcp)); C(false) turns
      that off and keeps the servers the device shows.
    type: bool
  ipv6:
    description: Fixed IPv6 address, alone or as C(ADDR/PREFIX).
    type: str
  ipv6_prefix:
    description: Prefix length of the fixed IPv6 address (0 to 128); default the device's own.
    type: int
  ipv6_gateway:
    description: IPv6 default gateway of the fixed address; an empty string or C(::) is none.
    type: str
  ipv6_dhcp:
    description: IPv6 address by DHCP (C(true)) or fixed (C(false), with I(ipv6) or the device's
      present address).
    type: bool
  ipv6_dns:
    description: At most two fixed IPv6 DNS servers; an empty list clears them.
    type: list
    elements: str
  ipv6_dns_auto:
    description: IPv6 DNS servers obtained automatically (only with an IPv6 address by DHCP).
    type: bool
  force:
    description: Send settings that look like a slip (an address another device uses, a network
      or broadcast address, a gap in the mask, a gateway outside the subnet).
    type: bool
    default: false
  cli_path:
    description: The netvane-cli program on the managed host.
    type: str
    default: netvane-cli
notes:
  - Supports check mode and diff mode. In check mode the device is discovered but nothing is
    sent, and the settings are not put to the command line's checks, so a task that the command
    line or the device would refuse still reports a change.
  - The task fails with the command line's own message when it refuses the settings (they are
    checked before anything is sent), when the device refuses them or does not answer, and when
    the device is not found.
"""

EXAMPLES = r"""
- name: A camera with a fixed address
  netvane.devices.netvane_device:
    mac: "02:00:00:00:00:01"
    interface: eth1
    mode: static
    ip: 192.168.1.50
    mask: 255.255.255.0
    gateway: 192.168.1.1
    dns: [192.168.1.2]

- name: A controller by DHCP, DNS too, with a fixed IPv6 address
  netvane.devices.netvane_device:
    mac: "02-00-00-00-00-02"
    interface: eth1
    mode: dhcp
    dns_auto: true
    ipv6: 2001:db8::2/64
"""

RETURN = r"""
before:
  description: The device as the discovery before the task showed it (the fields of
    C(netvane-cli discover --json)).
  returned: when the device was found
  type: dict
after:
  description: The settings the device shows after the task (in check mode, would show).
  returned: when the device was found
  type: dict
outcome:
  description: C(unchanged), C(changed) (in check mode, would change), or why it failed
    (C(refused), C(no-answer), C(damaged), C(bad-arguments), C(failed), C(no-adapter)).
  returned: always
  type: str
cmd:
  description: The command line that configured the device.
  returned: when it ran
  type: list
  elements: str
"""

import copy
import ipaddress

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netvane.devices.plugins.module_utils.netvane_cli import (
    CliError,
    NetvaneCli,
    find_device,
    normalize_mac,
)

NO_IPV4 = "0.0.0.0"
NO_IPV6 = "::"


class BadParameter(ValueError):
    pass


def _ipv4(name, text):
    try:
        return str(ipaddress.IPv4Address(str(text).strip()))
    except ValueError:
        raise BadParameter("%s: '%s' is not an IPv4 address" % (name, text))


def _ipv6(name, text):
    try:
        return ipaddress.IPv6Address(str(text).strip()).compressed
    except ValueError:
        raise BadParameter("%s: '%s' is not an IPv6 address" % (name, text))


def _servers(name, values, check, none):
    if len(values) > 2:
        raise BadParameter("%s: at most two servers" % name)
    servers = [check(name, v) for v in values]
    return servers + [none] * (2 - len(servers))


def read_wanted(params):
    """The task's parameters, checked and in the forms `discover --json` prints."""
    want = dict(params)
    for name in ("ip", "mask"):
        if want[name] is not None:
            want[name] = _ipv4(name, want[name])
    if want["gateway"] is not None:
        want["gateway"] = _ipv4("gateway", want["gateway"]) if want["gateway"].strip() else NO_IPV4
    if (want["ip"], want["mask"], want["gateway"]) != (None, None, None):
        if want["mode"] not in (None, "static"):
            raise BadParameter("ip, mask and gateway go with mode static")
        want["mode"] = "static"
    if want["dns"] is not None:
        if want["dns_auto"]:
            raise BadParameter("dns and dns_auto: true exclude each other")
        want["dns"] = _servers("dns", want["dns"], _ipv4, NO_IPV4)
    if want["ipv6"] is not None:
        address, slash, prefix = want["ipv6"].partition("/")
        want["ipv6"] = _ipv6("ipv6", address)
        if slash:
            if want["ipv6_prefix"] is not None or not prefix.isdigit():
                raise BadParameter("ipv6: give ADDR/PREFIX or ipv6_prefix, not both")
            want["ipv6_prefix"] = int(prefix)
    if want["ipv6_prefix"] is not None and not 0 <= want["ipv6_prefix"] <= 128:
        raise BadParameter("ipv6_prefix: %s is not within 0 to 128" % want["ipv6_prefix"])
    if want["ipv6_gateway"] is not None:
        gateway = want["ipv6_gateway"].strip()
        want["ipv6_gateway"] = _ipv6("ipv6_gateway", gateway) if gateway else NO_IPV6
    fixed6 = (want["ipv6"], want["ipv6_prefix"], want["ipv6_gateway"]) != (None, None, None)
    if fixed6:
        if want["ipv6_dhcp"]:
            raise BadParameter("ipv6, ipv6_prefix and ipv6_gateway go with ipv6_dhcp: false")
        want["ipv6_dhcp"] = False
    if want["ipv6_dns"] is not None:
        if want["ipv6_dns_auto"]:
            raise BadParameter("ipv6_dns and ipv6_dns_auto: true exclude each other")
        want["ipv6_dns"] = _servers("ipv6_dns", want["ipv6_dns"], _ipv6, NO_IPV6)
    return want


def current_mode(device):
    """The IPv4 mode the device shows: Auto wins over DHCP, as in the settings panel."""
    if device.get("auto"):
        return "auto"
    return "dhcp" if device.get("dhcp") else "static"


def desired_settings(device, want):
    """The settings the device will show once it has what `want` asks: a part of a
    `discover --json` device, naming only what the task decides (DHCP leaves the address to the
    device's server). A fixed IPv4 address or Auto turns automatic DNS off, a fixed IPv6 address
    automatic IPv6 DNS, as the settings panel does."""
    desired = {}
    mode = want["mode"] or current_mode(device)
    if want["mode"] == "dhcp":
        desired["dhcp"] = True
    elif want["mode"] == "auto":
        desired["auto"] = True
    elif want["mode"] == "static":
        desired.update(dhcp=False, ip=want["ip"] or device.get("ip"),
                       mask=want["mask"] or device.get("mask"),
                       gateway=want["gateway"] or device.get("gateway"))
    if want["mode"] in ("dhcp", "static") and "auto" in device:
        desired["auto"] = False

    dns = {}
    if mode != "dhcp" and "dns" in device:
        dns["auto"] = False
    if want["dns_auto"] is not None:
        dns["auto"] = want["dns_auto"]
    if want["dns"] is not None:
        dns.update(auto=False, servers=want["dns"])
    if dns:
        desired["dns"] = dns

    ipv6, dns6 = {}, {}
    current6 = device.get("ipv6") or {}
    if want["ipv6_dhcp"] is not None:
        ipv6["dhcp"] = want["ipv6_dhcp"]
    if want["ipv6_dhcp"] is False:
        ipv6.update(address=want["ipv6"] or current6.get("address"),
                    prefix=current6.get("prefix") if want["ipv6_prefix"] is None
                    else want["ipv6_prefix"],
                    gateway=want["ipv6_gateway"] or current6.get("gateway"))
    dhcp6 = current6.get("dhcp") if want["ipv6_dhcp"] is None else want["ipv6_dhcp"]
    if current6 and not dhcp6:
        dns6["auto"] = False
    if want["ipv6_dns_auto"] is not None:
        dns6["auto"] = want["ipv6_dns_auto"]
    if want["ipv6_dns"] is not None:
        dns6.update(auto=False, servers=want["ipv6_dns"])
    if dns6:
        ipv6["dns"] = dns6
    if ipv6:
        desired["ipv6"] = ipv6
    return desired


def _same(have, want):
    if isinstance(want, list):
        return isinstance(have, list) and len(have) == len(want) and all(
            _same(h, w) for h, w in zip(have, want))
    if isinstance(want, str) and isinstance(have, str):
        try:  # one address in two spellings (::ffff:10.0.0.1 and ::ffff:a00:1)
            return ipaddress.ip_address(have) == ipaddress.ip_address(want)
        except ValueError:
            pass
    return type(have) is type(want) and have == want


def settings_match(current, desired):
    """True when the device already shows every setting that `desired` names."""
    for key, want in desired.items():
        have = current.get(key)
        if isinstance(want, dict):
            if not isinstance(have, dict) or not settings_match(have, want):
                return False
        elif not _same(have, want):
            return False
    return True


def merged(before, desired):
    """`before` with the settings of `desired` in its place: the device after the change."""
    after = copy.deepcopy(before)
    for key, value in desired.items():
        if isinstance(value, dict) and isinstance(after.get(key), dict):
            after[key] = merged(after[key], value)
        else:
            after[key] = copy.deepcopy(value)
    return after


def _server_options(option, servers, none):
    given = [s for s in servers if s != none]
    args = []
    for s in given or [none]:
        args += [option, s]
    return args


def set_options(device, want):
    """The options of `netvane-cli set` that ask for the wanted settings. The command line needs
    an IPv4 mode every time: without one in `want`, the device's own (with its address)."""
    mode = want["mode"] or current_mode(device)
    if mode == "static":
        args = ["--ip", want["ip"] or device.get("ip"),
                "--mask", want["mask"] or device.get("mask")]
        gateway = want["gateway"] or device.get("gateway")
        if gateway and gateway != NO_IPV4:  # no --gateway: none
            args += ["--gateway", gateway]
    else:
        args = ["--" + mode]

    dns = device.get("dns") or {}
    if want["dns_auto"]:
        args.append("--dns-auto")
    elif want["dns"] is not None:
        args += _server_options("--dns", want["dns"], NO_IPV4)
    elif want["dns_auto"] is False:
        args += _server_options("--dns", dns.get("servers", []), NO_IPV4)

    current6 = device.get("ipv6") or {}
    if want["ipv6_dhcp"]:
        args.append("--ipv6-dhcp")
    elif want["ipv6_dhcp"] is False:
        address = want["ipv6"] or current6.get("address")
        prefix = want["ipv6_prefix"] if want["ipv6_prefix"] is not None else current6.get("prefix")
        if not address or prefix is None:
            raise BadParameter("ipv6: the device shows no IPv6 address; give the address and "
                               "its prefix length")
        args += ["--ipv6", "%s/%s" % (address, prefix)]
        gateway = want["ipv6_gateway"] or current6.get("gateway")
        if gateway and not _same(gateway, NO_IPV6):
            args += ["--ipv6-gateway", gateway]
    if want["ipv6_dns_auto"]:
        args.append("--ipv6-dns-auto")
    elif want["ipv6_dns"] is not None:
        args += _server_options("--ipv6-dns", want["ipv6_dns"], NO_IPV6)
    elif want["ipv6_dns_auto"] is False:
        servers = (current6.get("dns") or {}).get("servers", [])
        args += _server_options("--ipv6-dns", servers, NO_IPV6)
    return args


ARGUMENT_SPEC = dict(
    mac=dict(type="str", required=True),
    interface=dict(type="str"),
    sweep=dict(type="str"),
    mode=dict(type="str", choices=["dhcp", "static", "auto"]),
    ip=dict(type="str"),
    mask=dict(type="str"),
    gateway=dict(type="str"),
    dns=dict(type="list", elements="str"),
    dns_auto=dict(type="bool"),
    ipv6=dict(type="str"),
    ipv6_prefix=dict(type="int"),
    ipv6_gateway=dict(type="str"),
    ipv6_dhcp=dict(type="bool"),
    ipv6_dns=dict(type="list", elements="str"),
    ipv6_dns_auto=dict(type="bool"),
    force=dict(type="bool", default=False),
    cli_path=dict(type="str", default="netvane-cli"),
)


def main():
    module = AnsibleModule(argument_spec=ARGUMENT_SPEC, supports_check_mode=True)
    mac = normalize_mac(module.params["mac"])
    if mac is None:
        module.fail_json(msg="mac: '%s' is not a MAC address" % module.params["mac"],
                         outcome="bad-arguments")
    try:
        want = read_wanted(module.params)
    except BadParameter as e:
        module.fail_json(msg=str(e), outcome="bad-arguments")

    cli = NetvaneCli(module, module.params["cli_path"], module.params["interface"],
                     module.params["sweep"])
    try:
        doc = cli.discover()
    except CliError as e:
        module.fail_json(**e.fail_args())
    device = find_device(doc, mac)
    if device is None:
        adapter = (doc.get("adapter") or {}).get("interface") or "the adapter"
        module.fail_json(msg="no device %s answered on %s" % (mac, adapter), outcome="not-found")

    desired = desired_settings(device, want)
    before = copy.deepcopy(device)
    after = merged(before, desired)
    result = dict(before=before, after=after)
    if module._diff:
        result["diff"] = dict(before=before, after=after)
    if settings_match(device, desired):
        module.exit_json(changed=False, outcome="unchanged", **result)
    try:
        options = set_options(device, want)
    except BadParameter as e:
        module.fail_json(msg=str(e), outcome="bad-arguments", **result)
    if module.check_mode:
        module.exit_json(changed=True, outcome="changed", **result)
    try:
        cmd = cli.configure(mac, options, module.params["force"])
    except CliError as e:
        fail = e.fail_args()
        fail.update(result)
        module.fail_json(**fail)
    module.exit_json(changed=True, outcome="changed", cmd=cmd, **result)


if __name__ == "__main__":
    main()

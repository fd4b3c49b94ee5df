#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) 2026 The Netvane developers
# MIT License (see the LICENSE file of Netvane)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: netvane_facts
short_description: The network devices that answer on the managed host's link, as facts
description:
  - Runs one discovery with C(netvane-cli discover --json) on the managed host and returns every
    device that answered in C(ansible_facts.netvane_devices), each with the fields the command
    line prints (mac, ip, mask, gateway, kind, name, model, locked, dhcp and, where the device
    has them, auto, dns and ipv6) and a C(conflicts) list.
  - A conflict C(shared-address) says that other listed devices show the same IPv4 address.
  - Sends discovery requests only; it never changes a device.
version_added: "1.0.0"
author: The Netvane developers
options:
  interface:
    description: The network interface that faces the devices (the command line's first adapter
      without it).
    type: str
  sweep:
    description: Ask the 255 hosts of this /24 network one by one (C(A.B.C.0/24)) instead of
      broadcasting; takes about 13 s.
    type: str
  cli_path:
    description: The netvane-cli program on the managed host.
    type: str
    default: netvane-cli
notes:
  - Supports check mode (it changes nothing in either mode).
  - No device answering is an empty list, not a failure.
"""

EXAMPLES = r"""
- name: Discover the devices on eth1
  netvane.devices.netvane_facts:
    interface: eth1

- name: Name the devices whose address clashes
  ansible.builtin.debug:
    msg: "{{ item.mac }} at {{ item.ip }}: {{ item.conflicts | join(', ') }}"
  loop: "{{ ansible_facts.netvane_devices | selectattr('conflicts') | list }}"
"""

RETURN = r"""
ansible_facts:
  description: The discovery's facts.
  returned: always
  type: complex
  contains:
    netvane_devices:
      description: Every device that answered, as C(netvane-cli discover --json) lists it, each
        with C(conflicts), the command line's list of C(shared-address), C(host-address) and
        C(outside-subnet) (empty when none).
      type: list
      elements: dict
    netvane_adapter:
      description: The adapter the discovery ran on (interface, mac, ipv4).
      type: dict
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netvane.devices.plugins.module_utils.netvane_cli import (
    CliError,
    NetvaneCli,
)

NO_IPV4 = "0.0.0.0"


def shared_address_conflicts(devices):
    """For each device (by position), ["shared-address"] when other devices of the list show its
    IPv4 address, or [] (0.0.0.0 is no address): the command line's words for it."""
    holders = {}
    for device in devices:
        holders.setdefault(device.get("ip"), []).append(device.get("mac"))
    conflicts = []
    for device in devices:
        ip, mac = device.get("ip"), device.get("mac")
        others = [m for m in holders.get(ip, []) if m != mac]
        found = others and ip and ip != NO_IPV4
        conflicts.append(["shared-address"] if found else [])
    return conflicts


def with_conflicts(devices):
    """The devices, each with its `conflicts`: the command line's own list where it prints one,
    otherwise the shared addresses found in the list."""
    computed = shared_address_conflicts(devices)
    listed = []
    for device, found in zip(devices, computed):
        device = dict(device)
        if not isinstance(device.get("conflicts"), list):
            device["conflicts"] = found
        listed.append(device)
    return listed


def main():
    module = AnsibleModule(
        argument_spec=dict(
            interface=dict(type="str"),
            sweep=dict(type="str"),
            cli_path=dict(type="str", default="netvane-cli"),
        ),
        supports_check_mode=True,
    )
    cli = NetvaneCli(module, module.params["cli_path"], module.params["interface"],
                     module.params["sweep"])
    try:
        doc = cli.discover()
    except CliError as e:
        module.fail_json(**e.fail_args())
    module.exit_json(changed=False, ansible_facts=dict(
        netvane_devices=with_conflicts(doc["devices"]),
        netvane_adapter=doc.get("adapter") or {},
    ))


if __name__ == "__main__":
    main()

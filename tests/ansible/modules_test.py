"""The pure parts of the collection netvane.devices: what netvane_device asks of a device, when it
counts the device as done, the options it gives netvane-cli, how the command line's answers
become results, and the conflicts of netvane_facts.

Run with the collections directory on the path:
  PYTHONPATH=contrib/ansible python3 tests/ansible/modules_test.py
"""

import copy
import json
import unittest

import yaml

from ansible_collections.netvane.devices.plugins.module_utils import netvane_cli
from ansible_collections.netvane.devices.plugins.modules import netvane_device as nd
from ansible_collections.netvane.devices.plugins.modules import netvane_facts as nf

# Devices as `netvane-cli discover --json` prints them.
B6 = {
    "mac": "00:1a:2b:00:00:01", "ip": "10.0.0.30", "mask": "255.255.255.0",
    "gateway": "10.0.0.254", "kind": "B6", "name": "cam", "model": "NV-100", "locked": False,
    "dhcp": False, "auto_offered": False, "auto": False,
    "dns": {"auto": False, "servers": ["10.0.0.53", "0.0.0.0"]},
    "ipv6": {"address": "2001:db8::30", "prefix": 64, "gateway": "::", "dhcp": False,
             "dns": {"auto": False, "servers": ["::", "::"]}},
}
B6_DHCP = dict(copy.deepcopy(B6), dhcp=True, auto_offered=True,
               dns={"auto": True, "servers": ["0.0.0.0", "0.0.0.0"]},
               ipv6={"address": "2001:db8::30", "prefix": 64, "gateway": "2001:db8::1",
                     "dhcp": True, "dns": {"auto": True, "servers": ["::", "::"]}})
B6_AUTO = dict(copy.deepcopy(B6), auto_offered=True, auto=True)
B4 = {"mac": "00:1a:2b:00:00:02", "ip": "10.0.0.40", "mask": "255.255.255.0",
      "gateway": "0.0.0.0", "kind": "B4", "name": None, "model": "NV-100", "locked": False,
      "dhcp": False, "auto_offered": False, "auto": False}
A = {"mac": "00:1a:2b:00:00:03", "ip": "10.0.0.41", "mask": "255.255.0.0",
     "gateway": "10.0.0.1", "kind": "A", "name": "ctl", "model": "CTRL", "locked": False,
     "dhcp": True, "dns": {"auto": False, "servers": ["10.0.0.53", "0.0.0.0"]}}


def wanted(**params):
    base = {name: option.get("default") for name, option in nd.ARGUMENT_SPEC.items()}
    base.update(mac="00:1a:2b:00:00:01", **params)
    return nd.read_wanted(base)


class DeviceTest(unittest.TestCase):
    def test_desired_settings_and_options(self):
        # Each case: the device, the task's parameters, whether the device already has them,
        # the options of `set`, and what the diff's "after" changes.
        cases = [
            ("the same fixed address", B6,
             dict(mode="static", ip="10.0.0.30", mask="255.255.255.0", gateway="10.0.0.254"),
             True, ["--ip", "10.0.0.30", "--mask", "255.255.255.0", "--gateway", "10.0.0.254"],
             {}),
            ("a new address keeps mask and gateway", B6, dict(ip="10.0.0.31"), False,
             ["--ip", "10.0.0.31", "--mask", "255.255.255.0", "--gateway", "10.0.0.254"],
             {"ip": "10.0.0.31"}),
            ("no gateway", B6, dict(mode="static", gateway=""), False,
             ["--ip", "10.0.0.30", "--mask", "255.255.255.0"], {"gateway": "0.0.0.0"}),
            ("DHCP for a fixed device", B6, dict(mode="dhcp"), False, ["--dhcp"],
             {"dhcp": True}),
            ("DHCP and DNS by DHCP, as the device has them", B6_DHCP,
             dict(mode="dhcp", dns_auto=True), True, ["--dhcp", "--dns-auto"], {}),
            ("a fixed address turns automatic DNS off", B6_DHCP,
             dict(ip="10.0.0.5", mask="255.255.255.0"), False,
             ["--ip", "10.0.0.5", "--mask", "255.255.255.0", "--gateway", "10.0.0.254"],
             {"ip": "10.0.0.5", "dhcp": False, "dns": {"auto": False}}),
            ("automatic DNS with a fixed address goes to the command line to refuse", B6,
             dict(mode="static", dns_auto=True), False,
             ["--ip", "10.0.0.30", "--mask", "255.255.255.0", "--gateway", "10.0.0.254",
              "--dns-auto"], {"dns": {"auto": True}}),
            ("DNS servers alone keep the IPv4 mode", B6_DHCP, dict(dns=["10.0.0.2"]), False,
             ["--dhcp", "--dns", "10.0.0.2"],
             {"dns": {"auto": False, "servers": ["10.0.0.2", "0.0.0.0"]}}),
            ("no DNS servers", B6, dict(dns=[]), False,
             ["--ip", "10.0.0.30", "--mask", "255.255.255.0", "--gateway", "10.0.0.254",
              "--dns", "0.0.0.0"], {"dns": {"servers": ["0.0.0.0", "0.0.0.0"]}}),
            ("Auto, as the device has it", B6_AUTO, dict(mode="auto"), True, ["--auto"], {}),
            ("Auto for a fixed device", B6, dict(mode="auto"), False, ["--auto"],
             {"auto": True}),
            ("DHCP ends Auto", B6_AUTO, dict(mode="dhcp"), False, ["--dhcp"],
             {"auto": False, "dhcp": True}),
            ("one IPv6 address in another spelling", B6,
             dict(ipv6="2001:0DB8:0::30/64"), True,
             ["--ip", "10.0.0.30", "--mask", "255.255.255.0", "--gateway", "10.0.0.254",
              "--ipv6", "2001:db8::30/64"], {}),
            ("a new IPv6 address keeps the prefix and gateway", B6_DHCP,
             dict(ipv6="2001:db8::31"), False,
             ["--dhcp", "--ipv6", "2001:db8::31/64", "--ipv6-gateway", "2001:db8::1"],
             {"ipv6": {"address": "2001:db8::31", "dhcp": False, "dns": {"auto": False}}}),
            ("IPv6 by DHCP with automatic DNS", B6,
             dict(ipv6_dhcp=True, ipv6_dns_auto=True), False,
             ["--ip", "10.0.0.30", "--mask", "255.255.255.0", "--gateway", "10.0.0.254",
              "--ipv6-dhcp", "--ipv6-dns-auto"],
             {"ipv6": {"dhcp": True, "dns": {"auto": True}}}),
            ("IPv6 DNS servers", B6, dict(ipv6_dns=["2001:db8::53"]), False,
             ["--ip", "10.0.0.30", "--mask", "255.255.255.0", "--gateway", "10.0.0.254",
              "--ipv6-dns", "2001:db8::53"],
             {"ipv6": {"dns": {"servers": ["2001:db8::53", "::"]}}}),
            ("DNS for a device without it goes to the command line to refuse", B4,
             dict(dns=["10.0.0.2"]), False,
             ["--ip", "10.0.0.40", "--mask", "255.255.255.0", "--dns", "10.0.0.2"],
             {"dns": {"auto": False, "servers": ["10.0.0.2", "0.0.0.0"]}}),
            ("a family-A device by DHCP, as it has it", A, dict(mode="dhcp"), True, ["--dhcp"],
             {}),
        ]
        for name, device, params, match, options, changes in cases:
            with self.subTest(name):
                want = wanted(**params)
                desired = nd.desired_settings(device, want)
                self.assertEqual(nd.settings_match(device, desired), match)
                self.assertEqual(nd.set_options(device, want), options)
                after = nd.merged(device, desired)
                self.assertEqual(after, nd.merged(device, changes))
                # Once the device shows them, the same task finds nothing to do.
                self.assertTrue(nd.settings_match(after, nd.desired_settings(after, want)))

    def test_bad_parameters(self):
        cases = [
            ("an address with DHCP", dict(mode="dhcp", ip="10.0.0.1"),
             "ip, mask and gateway go with mode static"),
            ("servers and automatic DNS", dict(dns=["10.0.0.1"], dns_auto=True),
             "dns and dns_auto: true exclude each other"),
            ("three servers", dict(dns=["10.0.0.1", "10.0.0.2", "10.0.0.3"]),
             "dns: at most two servers"),
            ("not an address", dict(ip="10.0.0"), "ip: '10.0.0' is not an IPv4 address"),
            ("two prefix lengths", dict(ipv6="2001:db8::1/64", ipv6_prefix=64),
             "ipv6: give ADDR/PREFIX or ipv6_prefix, not both"),
            ("a prefix too long", dict(ipv6_prefix=129), "ipv6_prefix: 129 is not within 0 to 128"),
            ("a fixed IPv6 address by DHCP", dict(ipv6="2001:db8::1", ipv6_dhcp=True),
             "ipv6, ipv6_prefix and ipv6_gateway go with ipv6_dhcp: false"),
            ("not an IPv6 address", dict(ipv6_dns=["10.0.0.1"]),
             "ipv6_dns: '10.0.0.1' is not an IPv6 address"),
        ]
        for name, params, message in cases:
            with self.subTest(name):
                with self.assertRaises(nd.BadParameter) as raised:
                    wanted(**params)
                self.assertEqual(str(raised.exception), message)

    def test_a_fixed_ipv6_address_needs_one(self):
        with self.assertRaises(nd.BadParameter):
            nd.set_options(B4, wanted(ipv6_dhcp=False))

    def test_mac_forms(self):
        for text in ("00:1A:2B:00:00:01", "00-1a-2b-00-00-01", "001a2b000001"):
            self.assertEqual(netvane_cli.normalize_mac(text), "00:1a:2b:00:00:01")
        for text in ("00:1a:2b:00:00", "00:1a:2b:00:00:0g", ""):
            self.assertIsNone(netvane_cli.normalize_mac(text))


class FakeModule:
    """Answers run_command with one prepared (rc, stdout, stderr) and keeps the commands."""

    def __init__(self, rc, out="", err=""):
        self.answer = (rc, out, err)
        self.commands = []

    def run_command(self, cmd, check_rc=False):
        self.commands.append(cmd)
        return self.answer

    def get_bin_path(self, name):
        return "/usr/bin/" + name if name == "netvane-cli" else None


class CliTest(unittest.TestCase):
    def test_discover(self):
        doc = {"adapter": {"interface": "eth1"}, "devices": [B6]}
        module = FakeModule(0, json.dumps(doc))
        cli = netvane_cli.NetvaneCli(module, "netvane-cli", "eth1")
        self.assertEqual(cli.discover(), doc)
        self.assertEqual(module.commands,
                         [["/usr/bin/netvane-cli", "discover", "--json", "--interface", "eth1"]])
        self.assertEqual(netvane_cli.find_device(doc, "00:1a:2b:00:00:01"), B6)
        self.assertIsNone(netvane_cli.find_device(doc, "00:1a:2b:00:00:09"))

    def test_no_device_is_an_empty_list(self):
        module = FakeModule(1, '{"adapter": {}, "devices": []}', "netvane-cli: no device answered")
        self.assertEqual(netvane_cli.NetvaneCli(module).discover()["devices"], [])

    def test_failures_carry_the_message(self):
        cases = [
            ("no adapter", "discover", 6, "", "netvane-cli: no adapter named eth9\n",
             "netvane-cli: no adapter named eth9", "no-adapter"),
            ("no document", "discover", 0, "garbage", "", "netvane-cli ended with exit status 0",
             "failed"),
            ("not found", "set", 1, "", "netvane-cli: no device answered on eth1\n",
             "netvane-cli: no device answered on eth1", "failed"),
            ("refused: the result line", "set", 3, "00:1a:2b:00:00:01: refused (code 5)\n", "",
             "00:1a:2b:00:00:01: refused (code 5)", "refused"),
            ("no answer", "set", 4, "00:1a:2b:00:00:01: no answer\n", "",
             "00:1a:2b:00:00:01: no answer", "no-answer"),
            ("bad arguments: the diagnostics", "set", 2, "",
             "netvane-cli: IPv4 subnet mask is required.\n",
             "netvane-cli: IPv4 subnet mask is required.", "bad-arguments"),
        ]
        for name, command, rc, out, err, message, outcome in cases:
            with self.subTest(name):
                cli = netvane_cli.NetvaneCli(FakeModule(rc, out, err))
                with self.assertRaises(netvane_cli.CliError) as raised:
                    if command == "discover":
                        cli.discover()
                    else:
                        cli.configure("00:1a:2b:00:00:01", ["--dhcp"])
                fail = raised.exception.fail_args()
                self.assertEqual((fail["msg"], fail["rc"], fail["outcome"]),
                                 (message, rc, outcome))

    def test_configure(self):
        module = FakeModule(0, "00:1a:2b:00:00:01: ok\n")
        cli = netvane_cli.NetvaneCli(module, interface="eth1")
        cmd = cli.configure("00:1a:2b:00:00:01", ["--dhcp"], force=True)
        self.assertEqual(cmd, ["/usr/bin/netvane-cli", "set", "00:1a:2b:00:00:01", "--dhcp",
                               "--force", "--interface", "eth1"])

    def test_a_program_that_is_not_there(self):
        cases = [
            ("a name not on the PATH", "netvane-cli-9",
             "netvane-cli-9 is not on the managed host's PATH (is netvane installed?)"),
            ("a path that is no program", "/nonexistent/netvane-cli",
             "/nonexistent/netvane-cli is not a program that can be run"),
            ("a directory", "/usr/bin/", "/usr/bin/ is not a program that can be run"),
        ]
        for name, path, message in cases:
            with self.subTest(name):
                module = FakeModule(0)
                with self.assertRaises(netvane_cli.CliError) as raised:
                    netvane_cli.NetvaneCli(module, path).discover()
                self.assertEqual(raised.exception.fail_args()["msg"], message)
                self.assertEqual(module.commands, [])


class FactsTest(unittest.TestCase):
    def test_shared_addresses(self):
        devices = [
            {"mac": "m1", "ip": "10.0.0.40"},
            {"mac": "m2", "ip": "10.0.0.41"},
            {"mac": "m3", "ip": "10.0.0.40"},
            {"mac": "m4", "ip": "10.0.0.40"},
            {"mac": "m5", "ip": "0.0.0.0"},
            {"mac": "m6", "ip": "0.0.0.0"},
        ]
        self.assertEqual(nf.shared_address_conflicts(devices), [
            ["shared-address"], [], ["shared-address"], ["shared-address"], [], []])

    def test_the_command_lines_own_conflicts_are_kept(self):
        own = ["shared-address", "outside-subnet"]
        devices = [{"mac": "m1", "ip": "10.0.0.40", "conflicts": own},
                   {"mac": "m2", "ip": "10.0.0.41"}]
        listed = nf.with_conflicts(devices)
        self.assertEqual([d["conflicts"] for d in listed], [own, []])
        self.assertNotIn("conflicts", devices[1])


class DocumentationTest(unittest.TestCase):
    def test_every_option_is_documented(self):
        option_tables = [(nd, nd.ARGUMENT_SPEC), (nf, {"interface": {}, "sweep": {}, "cli_path": {}})]
        for module, option in option_tables:
            with self.subTest(module.__name__):
                doc = yaml.safe_load(module.DOCUMENTATION)
                self.assertEqual(set(doc["options"]), set(option))
                self.assertIsInstance(yaml.safe_load(module.EXAMPLES), list)
                self.assertIsInstance(yaml.safe_load(module.RETURN), dict)


if __name__ == "__main__":
    unittest.main()

# -*- coding: utf-8 -*-
# Copyright (C) 2026 The Netvane developers
# MIT License (see the LICENSE file of Netvane)
"""Every call of netvane-cli that the modules of netvane.devices make goes through NetvaneCli.

The command line does the discovery and the configuration on the managed host; the modules only
decide whether to call it and turn its answers into Ansible results. Its exit status says what
happened; its diagnostics (on standard error, each line beginning with "netvane-cli: ") are the
messages a failed task shows.
"""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

# The exit status of netvane-cli.
EXIT_OK = 0
EXIT_FAILED = 1  # nothing found, a device not found or not verified
EXIT_BAD_INPUT = 2  # bad arguments, or settings the device does not take; nothing was sent
EXIT_REFUSED = 3  # refused by the device, or the device is locked
EXIT_NO_ANSWER = 4
EXIT_DAMAGED = 5  # damaged acknowledgement
EXIT_NO_ADAPTER = 6  # the socket or adapter could not be used (no such adapter, link down)

# A failed task's `outcome`, by exit status ("failed" for any other).
OUTCOMES = {
    EXIT_BAD_INPUT: "bad-arguments",
    EXIT_REFUSED: "refused",
    EXIT_NO_ANSWER: "no-answer",
    EXIT_DAMAGED: "damaged",
    EXIT_NO_ADAPTER: "no-adapter",
}


class CliError(Exception):
    """netvane-cli could not do what was asked: its message, exit status and output."""

    def __init__(self, message, rc=None, stdout="", stderr="", cmd=None):
        super(CliError, self).__init__(message)
        self.message = message
        self.rc = rc
        self.stdout = stdout
        self.stderr = stderr
        self.cmd = cmd

    def fail_args(self):
        """The keyword arguments of AnsibleModule.fail_json for this error."""
        args = {"msg": self.message, "rc": self.rc, "stdout": self.stdout, "stderr": self.stderr}
        args["outcome"] = OUTCOMES.get(self.rc, "failed")
        if self.cmd is not None:
            args["cmd"] = self.cmd
        return args


def cli_message(rc, stderr, stdout=""):
    """The command line's own message: its diagnostics, else its result line (`set` prints a
    refusal or silence of the device as its result), else its exit status."""
    text = (stderr or "").strip() or (stdout or "").strip()
    return text if text else "netvane-cli ended with exit status %s" % rc


class NetvaneCli:
    """netvane-cli on the managed host, run through AnsibleModule.run_command."""

    def __init__(self, module, path="netvane-cli", interface=None, sweep=None):
        self.module = module
        self.path = path
        self.interface = interface
        self.sweep = sweep

    def program(self):
        """The program to run: a path as given, a bare name looked up on the PATH."""
        if os.sep in self.path:
            if not os.access(self.path, os.X_OK) or os.path.isdir(self.path):
                raise CliError("%s is not a program that can be run" % self.path)
            return self.path
        found = self.module.get_bin_path(self.path)
        if not found:
            raise CliError("%s is not on the managed host's PATH (is netvane installed?)"
                           % self.path)
        return found

    def run(self, args):
        """Runs the program once: (exit status, stdout, stderr, command line)."""
        cmd = [self.program()] + list(args)
        if self.interface:
            cmd += ["--interface", self.interface]
        if self.sweep:
            cmd += ["--sweep", self.sweep]
        rc, out, err = self.module.run_command(cmd, check_rc=False)
        return rc, out, err, cmd

    def discover(self):
        """One discovery run: the `discover --json` document ({"adapter", "devices"}).

        No device answering is an empty list, not an error.
        """
        rc, out, err, cmd = self.run(["discover", "--json"])
        if rc in (EXIT_OK, EXIT_FAILED):
            try:
                doc = json.loads(out)
            except ValueError:
                doc = None
            if isinstance(doc, dict) and isinstance(doc.get("devices"), list):
                return doc
        raise CliError(cli_message(rc, err), rc, out, err, cmd)

    def configure(self, mac, options, force=False):
        """`set MAC OPTIONS...`: the device configured and verified, or CliError.

        Returns the command line that ran.
        """
        args = ["set", mac] + list(options)
        if force:
            args.append("--force")
        rc, out, err, cmd = self.run(args)
        if rc != EXIT_OK:
            raise CliError(cli_message(rc, err, out), rc, out, err, cmd)
        return cmd


def find_device(doc, mac):
    """The device of a discovery document with this MAC address (lower case, ':'), or None."""
    for device in doc.get("devices", []):
        if str(device.get("mac", "")).lower() == mac:
            return device
    return None


def normalize_mac(text):
    """'02:00:00:00:00:01' from the forms with ':', '-' or no separator, any case; None if bad."""
    digits = str(text).strip().lower().replace(":", "").replace("-", "")
    if len(digits) != 12 or any(c not in "0123456789abcdef" for c in digits):
        return None
    return ":".join(digits[i:i + 2] for i in range(0, 12, 2))
